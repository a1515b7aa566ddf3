// TrayIcon against the recording notification area, offscreen: the icon list and IDs, the record
// it hands over, the Visible rule and the icon fallback, the failures, and the mouse messages.

#include "components/tray_icon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/recording_notification_area.h"
#include "components/tray_single_click.h"
#include "components/window_messages.h"
#include "support/poll.h"
#include "support/test_application.h"
#include "tray_event_names.h"

namespace components {
namespace {

constexpr int kDeadlineMs =
    testsupport::kComponentDeadlineMs;  // generous: the machine is shared; no test relies on speed

// Each call makes a new icon with a cacheKey of its own, and copies of it keep that key. This lets
// the tests compare cacheKeys to tell which icon ended up in a record.
QIcon SolidIcon(Qt::GlobalColor color) {
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Waits until every single-click wait has run its completion and freed itself.
bool WaitForSingleClicks() {
    return QTest::qWaitFor([] { return TraySingleClick::Running() == 0; }, kDeadlineMs);
}

// The single-click waits' clock: time is up at once, unless the test holds it; a held clock keeps
// every wait waiting until the test lets the time pass. It records how long each wait asked for.
class ClickClock {
public:
    // The installed function holds a pointer to this object, so the clock has to outlive every
    // wait that uses it. The fixture's TearDown sees to that by waiting until none is running.
    ClickClock() {
        TraySingleClick::SetSleep([this](unsigned long ms) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Recorded before blocking, so a test can see that a wait has begun, and for how long,
            // while the clock still holds it.
            asked_.push_back(ms);
            // With the clock not held the predicate is true at once and the wait returns without
            // blocking. It also sends a spurious wakeup back to waiting.
            passed_.wait(lock, [this] { return !held_; });
        });
    }
    // Replaces the function that points to this clock, which would dangle once the object is gone.
    ~ClickClock() { TraySingleClick::SetSleep({}); }
    ClickClock(const ClickClock&) = delete;
    ClickClock& operator=(const ClickClock&) = delete;

    // Has to be called before the message that starts a wait; a wait that reaches the clock
    // earlier is already through.
    void Hold() {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    // Lets all held waits go. The clock stays released afterwards, so later waits pass at once
    // until the next Hold().
    void PassTime() {
        {
            // The inner block gives the mutex back before notify_all(), so a woken wait can take
            // it straight away.
            const std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        passed_.notify_all();
    }
    // Returns a copy made under the lock, because a wait may append to the list while the test
    // looks at it.
    std::vector<unsigned long> Asked() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::condition_variable passed_;
    bool held_ = false;
    // Grows over the whole test and is not cleared, so a test that looks for a new wait compares
    // the size with an earlier one.
    std::vector<unsigned long> asked_;
};

// Members are destroyed in reverse order: the form with its icons goes before the area those icons
// report to, and the clock goes after both. Derived fixtures have to call this SetUp and TearDown
// from their own.
class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object is shared between tests, so an application icon left by an
        // earlier one would act as a fallback picture here.
        QApplication::setWindowIcon(QIcon());
        // A short interval with a known value: the single-click wait adds 50 ms to it, which gives
        // the 70 ms that the click test expects.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(20);
        // The mouse events carry the cursor position, hence the "140,90" in the expected lines.
        area.SetCursorPos(QPoint(140, 90));
    }

    void TearDown() override {
        // A test that fails between Hold() and PassTime() leaves its waits blocked. Without this
        // release the next line would sit out the whole deadline.
        clock.PassTime();
        ASSERT_TRUE(WaitForSingleClicks());
        form.reset();  // takes its icons and the callback window with it
    }

    // A new icon owned by the form.
    TrayIcon* NewIcon() { return new TrayIcon(form.get(), area); }

    // An icon in the notification area, as a form's stored layout would make it.
    TrayIcon* ShownIcon(const QString& tip = QStringLiteral("壁紙変更")) {
        // The order matters. ReadState() empties the tip, so the tip is set after it;
        // SetVisible(true) is merely noted while loading; Loaded() then sends a single NIM_ADD
        // with the picture and the tip in place.
        TrayIcon* icon = NewIcon();
        icon->SetIcon(SolidIcon(Qt::blue));
        icon->ReadState();
        icon->SetTipHelp(tip);
        icon->SetVisible(true);
        icon->Loaded();
        return icon;
    }

    // The kinds of call in the order the area received them, since the last ClearCalls(). Refused
    // calls are in the list too.
    std::vector<std::uint32_t> CallKinds() const {
        std::vector<std::uint32_t> kinds;
        for (const auto& call : area.Calls()) kinds.push_back(call.message);
        return kinds;
    }

    QApplication& app = testsupport::TestApplication();  // first: the widgets below need it
    ClickClock clock;
    RecordingNotificationArea area;
    // Held by pointer so that a test can destroy the owner early, and so that TearDown can do it
    // while the area still exists.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
};

// --- the icon list ---------------------------------------------------------------------------

TEST_F(TrayIconTest, IdsFollowTheLastLiveIcon) {
    // A new ID is one more than that of the last icon still in the list, so it is neither a
    // running counter nor the lowest free number.
    TrayIcon* first = NewIcon();
    TrayIcon* second = NewIcon();
    TrayIcon* third = NewIcon();
    EXPECT_EQ(first->IconID(), 1);
    EXPECT_EQ(second->IconID(), 2);
    EXPECT_EQ(third->IconID(), 3);

    // The last live icon is now number 2, so 3 is given out again.
    delete third;
    TrayIcon* again = NewIcon();
    EXPECT_EQ(again->IconID(), 3);

    // A gap at the front is not filled: the last live icon still has 3, so the next one gets 4.
    delete first;
    EXPECT_EQ(NewIcon()->IconID(), 4);
}

// The limit of 100 applies to the number of live icons and not to the ID, which may go beyond it.
TEST_F(TrayIconTest, TheHundredAndFirstIconIsRefusedAndTheListGoesOn) {
    std::vector<TrayIcon*> icons;
    for (int i = 0; i < 100; ++i) icons.push_back(NewIcon());
    EXPECT_EQ(icons.back()->IconID(), 100);

    // A try block instead of EXPECT_THROW, because the message text is checked as well. FAIL()
    // returns from the test and throws nothing, so the handler below does not catch it.
    try {
        NewIcon();
        FAIL() << "a 101st icon was created";
    } catch (const ENotifyIconError& error) {
        EXPECT_STREQ(error.what(), "タスクトレイにアイコンを登録できません。");
    }

    // Frees one place in the middle. The last icon still has ID 100, so the newcomer gets 101.
    // This also shows that the refused icon took up neither a place nor a number.
    delete icons[10];
    EXPECT_EQ(NewIcon()->IconID(), 101);
}

// --- properties ------------------------------------------------------------------------------

TEST_F(TrayIconTest, ANewIconHasTheDefaultsAndSendsNothing) {
    // "TipHelp" is the tip of an icon made in code; ReadState() replaces it with an empty one, as
    // the stored-layout tests show.
    TrayIcon* icon = NewIcon();
    EXPECT_EQ(icon->AnimateIcons(), nullptr);
    EXPECT_EQ(icon->AnimateRate(), 500);
    EXPECT_TRUE(icon->AutoPopup());
    EXPECT_TRUE(icon->Enabled());
    EXPECT_TRUE(icon->Icon().isNull());
    EXPECT_EQ(icon->LBPopupMenu(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);
    EXPECT_EQ(icon->TipHelp(), QStringLiteral("TipHelp"));
    EXPECT_FALSE(icon->Visible());
    EXPECT_TRUE(area.Calls().empty());
}

// Low values are raised to 100 without an error, negative ones included; 99 and 100 cover both
// sides of the limit.
TEST_F(TrayIconTest, AnimateRateBelow100IsStoredAs100) {
    const struct { int set, expected; } cases[] = {{50, 100}, {-1, 100}, {99, 100}, {100, 100}, {750, 750}};
    TrayIcon* icon = NewIcon();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        icon->SetAnimateRate(c.set);
        EXPECT_EQ(icon->AnimateRate(), c.expected);
    }
}

// The limit counts bytes of UTF-8 and not characters, and a character that does not fit whole is
// dropped. 31 kana are 93 bytes: 20 of them take 60, and a 21st would need 63, so 20 remain.
// Likewise 59 letters and a four-byte character make 63 bytes, so the 59 letters remain, while 58
// and that character fill the 62 exactly.
TEST_F(TrayIconTest, TipIsCutTo62BytesWithoutSplittingACharacter) {
    const QString a = QStringLiteral("a");
    const QString kana = QStringLiteral("あ");                    // 3 bytes of UTF-8
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // 4 bytes, two UTF-16 units
    const struct {
        const char* name;
        QString tip;
        QString expected;
    } cases[] = {
        {"70 single-byte characters", a.repeated(70), a.repeated(62)},
        {"exactly 62 bytes", a.repeated(62), a.repeated(62)},
        {"31 three-byte characters", kana.repeated(31), kana.repeated(20)},
        {"a character across the limit", a.repeated(61) + kana, a.repeated(61)},
        {"a character ending at the limit", a.repeated(59) + kana + a, a.repeated(59) + kana},
        {"a four-byte character across the limit", a.repeated(59) + smile, a.repeated(59)},
        {"a four-byte character ending at the limit", a.repeated(58) + smile, a.repeated(58) + smile},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first tip, "x", differs from every expected result, the empty one included. Each
        // case is therefore a real change that sends a NIM_MODIFY.
        TrayIcon* icon = ShownIcon(QStringLiteral("x"));
        icon->SetTipHelp(c.tip);
        EXPECT_EQ(icon->TipHelp(), c.expected);
        // The record is examined before the icon is deleted, because the deletion adds a
        // NIM_DELETE as the new last call.
        const NotifyIconData& record = area.LastCall().data;
        EXPECT_EQ(area.LastCall().message, NIM_MODIFY);
        EXPECT_EQ(record.Tip(), c.expected);
        // Measures the bytes in the record up to the terminating zero, independently of how Tip()
        // decodes them.
        EXPECT_LE(std::strlen(record.szTip.data()), 62U);
        // The tip flag is the bit of value 4: 7 with a tip, 3 when the tip is empty.
        EXPECT_EQ(record.uFlags, c.expected.isEmpty() ? 3U : 7U);
        delete icon;
    }
}

// The comparison with the current tip comes after the cut. 80 letters become 62, which is what the
// icon already has, so no NIM_MODIFY follows.
TEST_F(TrayIconTest, AnUnchangedTipSendsNothing) {
    TrayIcon* icon = ShownIcon(QStringLiteral("a").repeated(62));
    area.ClearCalls();
    icon->SetTipHelp(QStringLiteral("a").repeated(80));  // cut, it equals the current tip
    EXPECT_TRUE(area.Calls().empty());
}

// --- the record, add, modify, delete ---------------------------------------------------------

TEST_F(TrayIconTest, AStoredLayoutAddsTheIconOnceWhenLoaded) {
    // Between ReadState() and Loaded() the properties take their values but the area hears
    // nothing, so the layout may set them in any order after ReadState().
    TrayIcon* icon = NewIcon();
    icon->ReadState();
    EXPECT_EQ(icon->TipHelp(), QString());  // a layout that stores no tip leaves it empty
    icon->SetTipHelp(QStringLiteral("壁紙変更"));
    // The icon and its form have no picture here, so the record has to carry the application's; it
    // is set before Loaded(), which sends the record.
    QApplication::setWindowIcon(SolidIcon(Qt::darkCyan));
    icon->SetVisible(true);
    EXPECT_TRUE(icon->Visible());
    EXPECT_TRUE(area.Calls().empty()) << "nothing is sent while the layout is applied";

    icon->Loaded();
    ASSERT_EQ(CallKinds(), std::vector<std::uint32_t>{NIM_ADD});
    const NotifyIconData& record = area.LastCall().data;
    EXPECT_EQ(record.cbSize, 88U);
    EXPECT_NE(record.hWnd, nullptr);
    EXPECT_EQ(record.uID, static_cast<std::uint32_t>(icon->IconID()));
    EXPECT_EQ(record.uFlags, 7U);
    EXPECT_EQ(record.uCallbackMessage, 1224U);
    EXPECT_EQ(record.hIcon.cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_EQ(record.Tip(), QStringLiteral("壁紙変更"));

    icon->SetVisible(true);  // already in the area: not added a second time
    EXPECT_EQ(area.Calls().size(), 1U);
}

// ReadState() has emptied the default tip and the layout sets none, so the tip flag is left out
// and the tip buffer starts with the terminating zero.
TEST_F(TrayIconTest, ALayoutWithoutTipSendsTheRecordWithoutTheTipFlag) {
    TrayIcon* icon = NewIcon();
    icon->SetIcon(SolidIcon(Qt::blue));
    icon->ReadState();
    icon->SetVisible(true);
    icon->Loaded();
    ASSERT_EQ(CallKinds(), std::vector<std::uint32_t>{NIM_ADD});
    EXPECT_EQ(area.LastCall().data.uFlags, 3U);
    EXPECT_EQ(area.LastCall().data.szTip[0], '\0');
}

// While the icon is outside the area, setters just store the value. Of the calls below, the first
// SetVisible(true) adds, the two setters after it modify, SetVisible(false) deletes, and the last
// tip sends nothing.
TEST_F(TrayIconTest, ChangesReachTheAreaOnlyWhileRegistered) {
    TrayIcon* icon = NewIcon();
    icon->SetIcon(SolidIcon(Qt::blue));
    icon->SetTipHelp(QStringLiteral("まだ"));
    EXPECT_TRUE(area.Calls().empty());

    icon->SetVisible(true);
    icon->SetIcon(SolidIcon(Qt::red));
    icon->SetTipHelp(QStringLiteral("変更中"));
    icon->SetVisible(false);
    icon->SetTipHelp(QStringLiteral("もう出ない"));
    EXPECT_EQ(CallKinds(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_DELETE}));
    // Index 0 is the NIM_ADD, so 1 is the changed icon and 2 the changed tip.
    EXPECT_EQ(area.Calls()[1].data.hIcon.cacheKey(), icon->Icon().cacheKey());
    EXPECT_EQ(area.Calls()[2].data.Tip(), QStringLiteral("変更中"));
    EXPECT_EQ(area.Shown(icon->IconID()), nullptr);

    icon->SetVisible(true);
    // Kept aside because the icon can no longer be asked once it is deleted.
    const int id = icon->IconID();
    delete icon;
    EXPECT_EQ(CallKinds().back(), NIM_DELETE);
    EXPECT_EQ(area.Shown(id), nullptr);
}

TEST_F(TrayIconTest, DestroyingAnIconOutsideTheAreaSendsNothing) {
    delete NewIcon();
    EXPECT_TRUE(area.Calls().empty());
}

// Without a picture of its own, the form's or the application's, SetVisible(true) has no effect:
// Visible() stays false, nothing is sent and no error is raised.
TEST_F(TrayIconTest, VisibleNeedsAPicture) {
    const struct {
        const char* name;
        bool ownIcon, formIcon, appIcon, expected;
    } cases[] = {
        {"no picture anywhere", false, false, false, false},
        {"own icon", true, false, false, true},
        {"form's icon", false, true, false, true},
        {"application's icon", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops the NIM_DELETE that deleting the previous case's icon has sent, so that the
        // count below covers this case's add alone.
        area.ClearCalls();
        // Both fallbacks are set in every case, to a null icon where unused, so that no picture is
        // carried over from the case before.
        form->setWindowIcon(c.formIcon ? SolidIcon(Qt::green) : QIcon());
        QApplication::setWindowIcon(c.appIcon ? SolidIcon(Qt::darkCyan) : QIcon());
        TrayIcon* icon = NewIcon();
        if (c.ownIcon) icon->SetIcon(SolidIcon(Qt::blue));
        icon->SetVisible(true);
        EXPECT_EQ(icon->Visible(), c.expected);
        EXPECT_EQ(area.Calls().size(), c.expected ? 1U : 0U);
        delete icon;
    }
}

TEST_F(TrayIconTest, WithoutItsOwnIconTheFormsAndThenTheApplicationsShows) {
    const QIcon formIcon = SolidIcon(Qt::green);
    const QIcon appIcon = SolidIcon(Qt::darkCyan);
    QApplication::setWindowIcon(appIcon);
    form->setWindowIcon(formIcon);
    TrayIcon* icon = ShownIcon();

    // The fallback goes into the record alone; the Icon property itself stays null.
    icon->SetIcon(QIcon());
    EXPECT_TRUE(icon->Icon().isNull());
    EXPECT_EQ(area.LastCall().message, NIM_MODIFY);
    EXPECT_EQ(area.LastCall().data.hIcon.cacheKey(), formIcon.cacheKey());

    // With the form's picture gone as well, setting the null icon again yields the application's.
    // The choice made the first time is not kept.
    form->setWindowIcon(QIcon());
    icon->SetIcon(QIcon());
    EXPECT_EQ(area.LastCall().data.hIcon.cacheKey(), appIcon.cacheKey());
}

// Loading puts the add off, so the refusal surfaces in Loaded() and not in SetVisible(). The icon
// then counts as not registered, which is why the second SetVisible(true) tries to add it again
// and throws too.
TEST_F(TrayIconTest, ARefusedAddRaisesAndLeavesTheIconOutOfTheArea) {
    area.SetRefused(NIM_ADD, true);
    TrayIcon* icon = NewIcon();
    icon->SetIcon(SolidIcon(Qt::blue));
    icon->ReadState();
    icon->SetVisible(true);
    try {
        icon->Loaded();
        FAIL() << "no error";
    } catch (const ENotifyIconError& error) {
        EXPECT_STREQ(error.what(), "タスクトレイにアイコンを登録できません。");
    }
    EXPECT_THROW(icon->SetVisible(true), ENotifyIconError);

    area.ClearCalls();
    icon->SetTipHelp(QStringLiteral("変更"));  // not registered: nothing to modify
    delete icon;                               // nor to delete
    EXPECT_TRUE(area.Calls().empty());
}

// A refused change is reported to the caller, a refused removal is not: after it the icon counts
// as out of the area, and its destructor sends no second NIM_DELETE.
TEST_F(TrayIconTest, ARefusedModifyRaisesAndARefusedDeleteDoesNot) {
    TrayIcon* icon = ShownIcon();
    area.SetRefused(NIM_MODIFY, true);
    EXPECT_THROW(icon->SetIcon(SolidIcon(Qt::red)), ENotifyIconError);
    EXPECT_THROW(icon->SetTipHelp(QStringLiteral("別")), ENotifyIconError);

    area.SetRefused(NIM_DELETE, true);
    EXPECT_NO_THROW(icon->SetVisible(false));
    // Shows that the delete was really sent and refused, so the missing exception means something.
    EXPECT_FALSE(area.LastCall().succeeded);
    area.ClearCalls();
    delete icon;  // counted as gone after the failed delete
    EXPECT_TRUE(area.Calls().empty());
}

// --- mouse messages --------------------------------------------------------------------------

// Records every event of an icon as one line of text.
struct EventLog {
    std::vector<std::string> lines;

    static std::string At(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

    // The handlers keep a pointer to this log and a reference to the icon, so the log must stay in
    // place for as long as the icon can fire. Passing false for withMouseUp adds no release
    // handler, but does not remove one that is already set.
    void Attach(TrayIcon& icon, bool withMouseUp) {
        auto* self = this;
        // Adds nothing when the event names the right icon. A wrong one puts extra text on the
        // line, so every comparison of lines checks the sender as well.
        const auto sender = [&icon](TrayIcon& from) { return &from == &icon ? "" : " (wrong sender)"; };
        icon.OnClick = [self, sender](TrayIcon& from) {
            self->lines.push_back(std::string("click") + sender(from));
        };
        icon.OnDblClick = [self, sender](TrayIcon& from) {
            self->lines.push_back(std::string("dblclick") + sender(from));
        };
        icon.OnMouseDown = [self, sender](TrayIcon& from, MouseButton b, ShiftState s, int x, int y) {
            self->lines.push_back("down " + ButtonName(b) + " " + ShiftName(s) + At(x, y) + sender(from));
        };
        icon.OnMouseMove = [self, sender](TrayIcon& from, ShiftState s, int x, int y) {
            self->lines.push_back("move " + ShiftName(s) + At(x, y) + sender(from));
        };
        if (withMouseUp) {
            icon.OnMouseUp = [self, sender](TrayIcon& from, MouseButton b, ShiftState s, int x, int y) {
                self->lines.push_back("up " + ButtonName(b) + " " + ShiftName(s) + At(x, y) + sender(from));
            };
        }
    }
};

class TrayMessageTest : public TrayIconTest {
protected:
    void SetUp() override {
        TrayIconTest::SetUp();
        // The form has to be on screen to become the active window, which the message table checks
        // when a menu opens.
        form->show();
        icon = ShownIcon();
        // Both menus need an item, because a menu without one is not shown at all.
        for (QMenu* menu : {&leftMenu, &rightMenu}) menu->addAction(QStringLiteral("項目"));
    }
    // The menus are closed first, since the base's TearDown runs the event loop and then destroys
    // the icon they are set on.
    void TearDown() override {
        leftMenu.hide();
        rightMenu.hide();
        TrayIconTest::TearDown();
    }

    // A failed assertion in here ends this helper but not the test that called it.
    void Send(std::uint32_t message) { ASSERT_TRUE(area.Send(icon->IconID(), message)); }

    // Which of the two menus is open: "", "left" or "right".
    std::string OpenMenu() const {
        // No case expects "both", so two menus open at once make the comparison fail instead of
        // passing for one of them.
        if (leftMenu.isVisible() && rightMenu.isVisible()) return "both";
        if (leftMenu.isVisible()) return "left";
        if (rightMenu.isVisible()) return "right";
        return "";
    }

    // Owned by the form, so it is gone after the base's TearDown; a test may also delete it
    // itself.
    TrayIcon* icon = nullptr;
    QMenu leftMenu;
    QMenu rightMenu;
    EventLog log;
};

TEST_F(TrayMessageTest, EachMessageOfTheTable) {
    using Lines = std::vector<std::string>;
    // A left or right press opens its menu instead of firing OnMouseDown when a menu is set and
    // AutoPopup is on; otherwise the event fires. Where menus is true both are set, so opening the
    // wrong one would show. Of the double clicks, just the left one fires an event.
    const struct {
        const char* name;
        std::uint32_t message;
        bool menus, autoPopup;
        Lines events;
        std::string menu;
    } cases[] = {
        {"move", WM_MOUSEMOVE, true, true, {"move {} 140,90"}, ""},
        {"left down opens the left menu", WM_LBUTTONDOWN, true, true, {}, "left"},
        {"left down without menu", WM_LBUTTONDOWN, false, true, {"down left {L} 140,90"}, ""},
        {"left down without auto popup", WM_LBUTTONDOWN, true, false, {"down left {L} 140,90"}, ""},
        {"left up", WM_LBUTTONUP, true, true, {"up left {L} 140,90"}, ""},
        {"left double click", WM_LBUTTONDBLCLK, true, true, {"dblclick"}, ""},
        {"right down opens the right menu", WM_RBUTTONDOWN, true, true, {}, "right"},
        {"right down without menu", WM_RBUTTONDOWN, false, true, {"down right {R} 140,90"}, ""},
        {"right down without auto popup", WM_RBUTTONDOWN, true, false, {"down right {R} 140,90"}, ""},
        {"right up", WM_RBUTTONUP, true, true, {"up right {R} 140,90"}, ""},
        {"right double click", WM_RBUTTONDBLCLK, true, true, {}, ""},
        {"middle down", WM_MBUTTONDOWN, true, true, {"down middle {M} 140,90"}, ""},
        {"middle up", WM_MBUTTONUP, true, true, {"up middle {M} 140,90"}, ""},
        {"middle double click", WM_MBUTTONDBLCLK, true, true, {}, ""},
        {"another message", 0x0100, true, true, {}, ""},
    };
    // With OnMouseUp attached, the "left up" case ends as a release and leaves no single-click
    // wait behind for the cases after it.
    log.Attach(*icon, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        icon->SetLBPopupMenu(c.menus ? &leftMenu : nullptr);
        icon->SetRBPopupMenu(c.menus ? &rightMenu : nullptr);
        icon->SetAutoPopup(c.autoPopup);
        Send(c.message);
        // Compared right after Send() with no event loop run in between, so the handlers have to
        // be called while the message is being delivered.
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(OpenMenu(), c.menu);
        if (!c.menu.empty()) {
            const QMenu& menu = c.menu == "left" ? leftMenu : rightMenu;
            EXPECT_EQ(menu.pos(), QPoint(140, 90)) << "opens at the pointer";
            EXPECT_EQ(QApplication::activeWindow(), form.get()) << "the owner's window comes first";
        }
        // An open menu would otherwise count in the next case's OpenMenu().
        leftMenu.hide();
        rightMenu.hide();
    }
}

// Having a menu set is enough to take the press: an empty one does not appear, yet OnMouseDown
// does not fire in its place.
TEST_F(TrayMessageTest, AnItemlessMenuShowsNothingAndFiresNothing) {
    QMenu empty;
    icon->SetLBPopupMenu(&empty);
    log.Attach(*icon, true);
    Send(WM_LBUTTONDOWN);
    EXPECT_FALSE(empty.isVisible());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TrayMessageTest, MessagesForOtherIdsOrOfOtherKindsAreIgnored) {
    log.Attach(*icon, true);
    // The window is taken from the record, so that messages can be sent to it directly with a
    // wrong ID or kind.
    QObject* callbackWindow = area.Shown(icon->IconID())->hWnd;
    RecordingNotificationArea::SendTo(callbackWindow, WM_TRAYNOTIFY, icon->IconID() + 7, WM_LBUTTONDOWN);
    RecordingNotificationArea::SendTo(callbackWindow, WM_TRAYNOTIFY + 1, icon->IconID(), WM_LBUTTONDOWN);
    EXPECT_TRUE(log.lines.empty());
    // The matching pair does arrive, which proves that the silence before came from the filter and
    // not from an unreachable window.
    RecordingNotificationArea::SendTo(callbackWindow, WM_TRAYNOTIFY, icon->IconID(), WM_LBUTTONDOWN);
    EXPECT_EQ(log.lines, std::vector<std::string>{"down left {L} 140,90"});
}

TEST_F(TrayMessageTest, ADisabledIconIgnoresEveryMessage) {
    // No OnMouseUp here: on an enabled icon the left release would then start a single-click wait,
    // and the check for running waits below depends on that.
    log.Attach(*icon, false);
    icon->SetLBPopupMenu(&leftMenu);
    icon->SetRBPopupMenu(&rightMenu);
    icon->SetEnabled(false);
    for (std::uint32_t message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                  WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP}) {
        Send(message);
    }
    EXPECT_EQ(TraySingleClick::Running(), 0);
    ASSERT_TRUE(WaitForSingleClicks());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(OpenMenu(), "");
}

TEST_F(TrayMessageTest, DisablingDropsAWaitingClick) {
    log.Attach(*icon, false);
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    // Enabled again before the wait is collected, so the missing click shows that disabling
    // discards it for good and does not just mute the icon for a while.
    icon->SetEnabled(false);
    icon->SetEnabled(true);
    ASSERT_TRUE(WaitForSingleClicks());
    EXPECT_EQ(log.lines, std::vector<std::string>{"down left {L} 140,90"});
}

// Each case sends its messages while the clock is held and then lets the time pass. A lone release
// becomes a click. One followed by a double click gives just "dblclick", and the second release
// adds nothing. Two quick press and release pairs give two presses and no click at all.
TEST_F(TrayMessageTest, ClicksAfterTheDoubleClickTime) {
    using Lines = std::vector<std::string>;
    const std::string down = "down left {L} 140,90";
    const struct {
        const char* name;
        std::vector<std::uint32_t> messages;
        Lines events;
    } cases[] = {
        {"single click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {down, "click"}},
        {"double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {down, "dblclick"}},
        {"two quick clicks", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}, {down, down}},
    };
    log.Attach(*icon, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        // The clock's list still holds the waits of earlier cases, so a new wait shows as growth.
        const std::size_t waitsBefore = clock.Asked().size();
        // Held before the first message, since a release may start its wait immediately.
        clock.Hold();
        for (std::uint32_t message : c.messages) Send(message);
        // The wait is the double-click time (20 ms here) and 50 ms more; until it is over, nothing
        // counts as a click, however long the event loop runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.Asked().size() > waitsBefore; }, kDeadlineMs));
        EXPECT_EQ(clock.Asked().back(), 70UL);
        // Runs the event loop for a moment, so that a click fired too early would get into the log
        // before the count.
        QTest::qWait(20);
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "click"), 0);
        clock.PassTime();
        ASSERT_TRUE(WaitForSingleClicks());
        EXPECT_EQ(log.lines, c.events);
    }
}

// An attached OnMouseUp takes over the release, so OnClick does not fire for it. This can be
// checked at once because no wait has been started.
TEST_F(TrayMessageTest, WithAMouseUpHandlerAClickIsOnlyARelease) {
    log.Attach(*icon, true);
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(TraySingleClick::Running(), 0) << "no wait was started";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"down left {L} 140,90", "up left {L} 140,90"}));
}

TEST_F(TrayMessageTest, AClickWaitingForAnIconThatIsGoneFiresNothing) {
    int clicks = 0;
    icon->OnClick = [&clicks](TrayIcon&) { ++clicks; };
    // A release without a press before it is enough to start the wait.
    Send(WM_LBUTTONUP);
    // The icon goes while its wait may still be pending, so the wait's completion has to cope with
    // an icon that no longer exists.
    delete icon;
    ASSERT_TRUE(WaitForSingleClicks());
    EXPECT_EQ(clicks, 0);
}

// --- destroyed components --------------------------------------------------------------------

TEST_F(TrayIconTest, ADestroyedMenuOrImageListIsLetGo) {
    // One menu is put in both places, so its destruction has to clear both, while the image list
    // stays set until it is destroyed itself.
    TrayIcon* icon = NewIcon();
    auto shared = std::make_unique<QMenu>();
    // Destroyed at the end of the test, before TearDown deletes the icon, so the icon has to let
    // go of this one too.
    QMenu other;
    auto pictures = std::make_unique<ImageList>();
    icon->SetLBPopupMenu(shared.get());
    icon->SetRBPopupMenu(shared.get());
    icon->SetAnimateIcons(pictures.get());

    shared.reset();
    EXPECT_EQ(icon->LBPopupMenu(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);
    EXPECT_EQ(icon->AnimateIcons(), pictures.get());

    icon->SetRBPopupMenu(&other);
    pictures.reset();
    EXPECT_EQ(icon->AnimateIcons(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), &other);
}

TEST_F(TrayIconTest, AfterTheFirstOwnerIsGoneTheNextIconStillGetsItsMessages) {
    TrayIcon* first = ShownIcon();  // creates the callback window under the form
    ASSERT_NE(first, nullptr);
    // Destroys the first icon and the callback window together, so `first` must not be used from
    // here on.
    form.reset();

    // Local to the test, so it and its icon are gone before the fixture's area, which still
    // receives the icon's NIM_DELETE.
    auto otherForm = std::make_unique<QWidget>();
    auto* second = new TrayIcon(otherForm.get(), area);
    second->SetIcon(SolidIcon(Qt::red));
    second->SetVisible(true);
    // The old window went with the first form, so this add needs a new one; the message below
    // proves that it works.
    ASSERT_NE(area.LastCall().data.hWnd, nullptr);
    int downs = 0;
    second->OnMouseDown = [&downs](TrayIcon&, MouseButton, ShiftState, int, int) { ++downs; };
    ASSERT_TRUE(area.Send(second->IconID(), WM_LBUTTONDOWN));
    EXPECT_EQ(downs, 1);
}

}  // namespace
}  // namespace components
