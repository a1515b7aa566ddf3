// The window's life: start-up, showing and hiding, the log page's key, the exit command, the
// About box, and errors during start-up.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "components/file_list_box_ex.h"
#include "components/tray_icon.h"
#include "components/window_messages.h"
#include "form_fixture.h"
#include "mainwindow/folder_tree.h"

namespace {

using testsupport::FormFixture;

// Adds the two things these tests ask for again and again: whether the settings tab can be seen,
// and how a command leaves the event loop.
class LifecycleTest : public FormFixture {
protected:
    bool SettingsTabShown() {
        // Asks whether the tab is offered at all, not whether its page is the current one.
        return Form().PageControl1->isTabVisible(Form().PageControl1->indexOf(Form().TabSheet2));
    }

    // Runs `handler` inside the application's event loop; the result is 0 when the handler ended
    // the loop (QCoreApplication::quit), 7 when the loop had to be ended after it.
    int RunInEventLoop(const std::function<void()>& handler) {
        // Both timers are tied to this object. When the handler ends the loop, the second call may
        // still be waiting; it must not fire in the next loop a test runs, where it would end that
        // one with 7.
        QObject context;  // its end drops whatever call has not run
        // The handler has to run from inside the loop, since quit and exit have no effect on a
        // loop that has not started.
        QTimer::singleShot(0, &context, [&] {
            handler();
            // Posted now, so it runs in a later pass of the loop, which an exit has already ended.
            QTimer::singleShot(0, &context, [] { QCoreApplication::exit(7); });
        });
        // Returns whatever status ended the loop, so a handler that exits with a status of its
        // own, such as 1, is told apart from both 0 and 7.
        return QApplication::exec();
    }
};

// Pins down the state that the other tests start from: place and size, first page, hidden settings
// tab, running timer, blue icon, and no message box.
TEST_F(LifecycleTest, StartUpLeavesTheFirstPageTheBlueIconAndTheTrayEntry) {
    auto& form = CreateForm();

    EXPECT_EQ(form.size(), QSize(609, 442));
    EXPECT_EQ(form.geometry().topLeft(), QPoint(72, 42));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
    EXPECT_FALSE(SettingsTabShown());
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
    // A tool window without minimize and maximize buttons is the resident form; without a
    // notification area the first of these flags is absent.
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const auto* shown = notificationArea.Shown(static_cast<std::uint32_t>(form.TrayIcon1->IconID()));
    // Stops the test on null, because the next line reads through the pointer.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Tip().toStdString(), "壁紙変更");
    EXPECT_EQ(form.TrayIcon1->RBPopupMenu(), form.PopupMenu1);
    EXPECT_EQ(form.TrayIcon1->LBPopupMenu(), form.DmyRightPopupMenu);
    // The menu for the left button exists but is empty, so only the right button's menu offers
    // commands.
    EXPECT_TRUE(form.DmyRightPopupMenu->actions().isEmpty());
    EXPECT_TRUE(messages.messages.empty());
}

// Writes separators as "-", so the comparison covers the grouping of the items as well as their
// texts.
TEST_F(LifecycleTest, TrayMenuHoldsItsItemsInOrder) {
    auto& form = CreateForm();
    std::vector<std::string> items;
    for (const QAction* action : form.PopupMenu1->actions())
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"設定画面(&T)", "-", "ファイルリスト更新(&R)",
                                               "バージョン(&A)", "-", "終了(&X)"}));
    ASSERT_EQ(form.PopupMenu2->actions().size(), 1);
    EXPECT_EQ(form.PopupMenu2->actions()[0]->text().toStdString(), "リストから削除する(&D)");
}

TEST_F(LifecycleTest, AnAreaThatRefusesTheIconMeansNoWindow) {
    // Set before the window is built, since adding the icon is part of the constructor. The
    // exception passes through CreateForm, and the fixture is left without a window to destroy.
    notificationArea.SetRefused(components::NIM_ADD, true);
    EXPECT_THROW(CreateForm(), components::ENotifyIconError);
}

TEST_F(LifecycleTest, TheTrayMenuIsHandedToTheAreaForHostsThatDrawIt) {
    auto& form = CreateForm();
    const auto* shown = notificationArea.Shown(static_cast<std::uint32_t>(form.TrayIcon1->IconID()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->hMenu, form.PopupMenu1);
    // Disabling is expected to reach the area as a change of the existing entry with a null menu,
    // not as its removal; hosts that draw the menu themselves learn of it only that way.
    form.TrayIcon1->SetEnabled(false);  // a disabled icon opens no menu, on any host
    EXPECT_EQ(notificationArea.LastCall().message, components::NIM_MODIFY);
    EXPECT_EQ(notificationArea.LastCall().data.hMenu, nullptr);
}

// Walks through a whole cycle: no area at the start, one that appears, and one that goes away
// again. At each step residence, window flags, notice and height must change together. Closing
// also depends on the state: it minimizes the ordinary window but hides the resident one.
TEST_F(LifecycleTest, WithoutANotificationAreaTheWindowIsOrdinaryUntilOneAppears) {
    // Has to precede CreateForm, so that start-up already finds no host.
    notificationArea.SetHostPresent(false);
    auto& form = CreateForm();
    form.show();
    const auto icon = static_cast<std::uint32_t>(form.TrayIcon1->IconID());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(form.IsResident());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form.LbNoTrayNotice->isVisibleTo(&form));
    // The notice is added below the layout, so the window grows by its height, and returns to 442
    // once an area appears.
    EXPECT_EQ(form.height(), 442 + mainwindow::TWallPaperForm::NoticeHeight);
    EXPECT_EQ(notificationArea.Shown(icon), nullptr);

    // Closing minimizes: the taskbar button leads back to the window.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isMinimized());
    form.pMnFormShow->trigger();  // what a later start asks for
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());

    // A notification area appears: the icon enters it and the window is resident again.
    notificationArea.SetHostPresent(true);
    ASSERT_NE(notificationArea.Shown(icon), nullptr);
    EXPECT_TRUE(form.IsResident());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    // Changing the flags of a window makes Qt hide it, so this checks that it was shown again
    // afterwards.
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.LbNoTrayNotice->isVisibleTo(&form));
    EXPECT_EQ(form.height(), 442);
    EXPECT_FALSE(form.close());
    // Leaves the window hidden on purpose: the next step is about a hidden window whose icon
    // disappears, which would otherwise leave no way back to it.
    EXPECT_FALSE(form.isVisible());

    // It goes away again: the hidden window comes back as an ordinary one.
    notificationArea.SetHostPresent(false);
    EXPECT_FALSE(form.IsResident());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.messages.empty());
}

// The start at login (--in-tray): the window stays hidden while the icon is in a notification
// area, also one that comes during the wait; without one it shows as an ordinary window after it.
struct InTrayCase {
    const char* name;
    // Whether a host is present before the window is built.
    bool areaAtStart;
    // Whether a host appears after StartInTray but before the wait is over.
    bool areaDuringWait;
    // The expected end state. True also means not resident, no tool window and no icon in an area,
    // because the test derives those from it.
    bool shown;
};

class StartInTrayTest : public LifecycleTest, public ::testing::WithParamInterface<InTrayCase> {
protected:
    // Keeps a loop running for the span, so that the window's own timer can fire; merely sleeping
    // would block it.
    static void RunEventsFor(std::chrono::milliseconds span) {
        QEventLoop loop;
        QTimer::singleShot(span, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST_P(StartInTrayTest, TheWindowShowsOnlyWhenNoAreaCameInTime) {
    constexpr std::chrono::milliseconds kWait{2000};
    const InTrayCase& c = GetParam();
    notificationArea.SetHostPresent(c.areaAtStart);
    auto& form = CreateForm();
    form.StartInTray(kWait);
    // Delivers what is already pending, to show that the window does not appear at once even when
    // there is no area.
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    if (c.areaDuringWait) {
        notificationArea.SetHostPresent(true);
        EXPECT_FALSE(form.isVisible());
    }

    // Waits 2500 ms against the window's 2000, a margin that lets the wait expire before the
    // result is read.
    RunEventsFor(kWait + std::chrono::milliseconds(500));
    EXPECT_EQ(form.isVisible(), c.shown);
    // Residence, the tool flag and the icon are all the opposite of being shown, so one flag in
    // the case settles all four checks.
    EXPECT_EQ(form.IsResident(), !c.shown);
    EXPECT_EQ(form.windowFlags().testFlag(Qt::Tool), !c.shown);
    const auto icon = static_cast<std::uint32_t>(form.TrayIcon1->IconID());
    EXPECT_EQ(notificationArea.Shown(icon) != nullptr, !c.shown);
    EXPECT_TRUE(messages.messages.empty());
}

// The last argument names each test after its case; GoogleTest takes only letters, digits and
// underscores there, so the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Areas, StartInTrayTest,
                         ::testing::Values(InTrayCase{"AreaAtStart", true, false, false},
                                           InTrayCase{"AreaDuringTheWait", false, true, false},
                                           InTrayCase{"NoArea", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, CloseAndMinimizeOnlyHideAndTheTrayMenuShowsAgain) {
    auto& form = CreateForm();
    form.show();
    ASSERT_TRUE(form.isVisible());

    EXPECT_FALSE(form.close());  // the request is refused
    EXPECT_FALSE(form.isVisible());
    form.pMnFormShow->trigger();
    EXPECT_TRUE(form.isVisible());

    // Sets the state as a window manager would. The window is expected to answer by hiding and by
    // dropping the minimized state, so that the tray menu later brings back a normal window.
    form.setWindowState(Qt::WindowMinimized);
    // Lets anything the state change has queued run before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
    form.pMnFormShow->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(LifecycleTest, HiddenOnTheLogPageComesBackOnTheLogPage) {
    auto& form = CreateForm();
    form.show();
    // The settings tab is hidden after start-up, so the key has to bring it up before the page can
    // be selected.
    form.FileListBoxEx1KeyDown(Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.close();
    form.pMnFormShow->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
    EXPECT_TRUE(messages.messages.empty());
}

// One key press and where it happens. The control is given by name because the widgets do not
// exist yet when the cases are listed.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* control;  // where the key is pressed
    bool toggles;
};
// GoogleTest finds this by its name and uses it to print a case; without it a failure would show
// the raw bytes of the structure.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class LogPageKeyTest : public LifecycleTest, public ::testing::WithParamInterface<KeyCase> {};

// Presses the same key twice. A case that toggles must show the tab after the first press and hide
// it after the second; any other case must leave it hidden both times.
TEST_P(LogPageKeyTest, CtrlAndKeypadZeroToggleTheSettingsTab) {
    const KeyCase& c = GetParam();
    auto& form = CreateForm();
    // Turns the names used in the cases into widgets of this window. A name not listed here makes
    // at() throw, which fails the test, so a new case may need a new entry.
    const std::map<std::string, QWidget*> controls = {{"list", form.FileListBoxEx1},
                                                      {"tree", form.ShellTreeView1},
                                                      {"log", form.Memo1},
                                                      {"favourites", form.ComboBox1},
                                                      {"minutes", form.SpnEdMin}};
    QWidget* target = controls.at(c.control);

    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // Delivered directly to the widget and finished on return, so neither focus nor a visible
        // window is needed, and the event can live on the stack.
        QApplication::sendEvent(target, &event);
        // For a toggling case this expects true at press 1 and false at press 2.
        EXPECT_EQ(SettingsTabShown(), c.toggles && press == 1);
    }
}

// The combination has to match exactly: the cases below show that one modifier more or one fewer
// leaves the tab alone.
const Qt::KeyboardModifiers kCtrlKeypad = Qt::ControlModifier | Qt::KeypadModifier;

// The first three differ only in the control, the next five change one part of the combination,
// and the last two press the right keys in fields that must not react.
INSTANTIATE_TEST_SUITE_P(
    Keys, LogPageKeyTest,
    ::testing::Values(KeyCase{"InTheList", Qt::Key_0, kCtrlKeypad, "list", true},
                      KeyCase{"InTheTree", Qt::Key_0, kCtrlKeypad, "tree", true},
                      KeyCase{"InTheLog", Qt::Key_0, kCtrlKeypad, "log", true},
                      KeyCase{"WithShift", Qt::Key_0, kCtrlKeypad | Qt::ShiftModifier, "list", false},
                      KeyCase{"WithAlt", Qt::Key_0, kCtrlKeypad | Qt::AltModifier, "list", false},
                      KeyCase{"MainKeyboardZero", Qt::Key_0, Qt::ControlModifier, "list", false},
                      KeyCase{"WithoutCtrl", Qt::Key_0, Qt::KeypadModifier, "list", false},
                      KeyCase{"KeypadOne", Qt::Key_1, kCtrlKeypad, "list", false},
                      KeyCase{"InTheFavouritesBox", Qt::Key_0, kCtrlKeypad, "favourites", false},
                      KeyCase{"InAnIntervalField", Qt::Key_0, kCtrlKeypad, "minutes", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, HidingTheDisplayedLogPageBringsTheFirstPageBack) {
    auto& form = CreateForm();
    form.FileListBoxEx1KeyDown(Qt::Key_0, kCtrlKeypad);
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    // The second press takes away the page that is on display, so the window has to choose another
    // one.
    form.FileListBoxEx1KeyDown(Qt::Key_0, kCtrlKeypad);
    EXPECT_FALSE(SettingsTabShown());
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
}

TEST_F(LifecycleTest, ExitSavesAndEndsTheEventLoop) {
    auto& form = CreateForm();
    // A result of 0 means that the command itself ended the loop.
    EXPECT_EQ(RunInEventLoop([&] { form.pMnExit->trigger(); }), 0);
    // No settings file was written before, so this text can only come from the save on exit.
    EXPECT_NE(ReadSettings().find("[Form]"), std::string::npos);
    EXPECT_TRUE(messages.messages.empty());
}

// Saving comes before ending: if it fails, the user gets a box and the program stays open with
// nothing lost. The write protection is set before the window is built, and the old text must
// still be in the file afterwards.
TEST_F(LifecycleTest, ExitWithAReadOnlySettingsFileReportsTheFileAndGoesOn) {
    WriteSettings("[Form]\nLeft=10\n");
    std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_read);
    auto& form = CreateForm();

    // A result of 7 shows that the handler returned without ending the loop.
    EXPECT_EQ(RunInEventLoop([&] { form.sbExit->click(); }), 7);  // the program did not end
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().caption, "Kelvane");
    EXPECT_EQ(messages.Last().text,
              std::filesystem::absolute(SettingsFile()).string() + " に書き込めません.");
    EXPECT_EQ(messages.Last().kind, platform::MessageKind::Error);
    EXPECT_EQ(ReadSettings(), "[Form]\nLeft=10\n");

    // The exit command can be tried again once the file can be written.
    std::filesystem::permissions(SettingsFile(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(RunInEventLoop([&] { form.pMnExit->trigger(); }), 0);
}

// Differs from the exit command in that it may be asked for twice and shows no box.
TEST_F(LifecycleTest, TheEndOfTheSessionSavesOnceAndEndsWithoutABox) {
    auto& form = CreateForm();
    // Changes an option first, so that "Random=1" in the file proves that the current state was
    // saved.
    form.ckRandomShow->setChecked(true);
    std::string saved;
    // The second request (a second signal) comes while the first is being handled: nothing more.
    EXPECT_EQ(RunInEventLoop([&] {
                  form.EndWithSession();
                  saved = ReadSettings();
                  // The file is removed between the two requests. A second save would create it
                  // again, and the empty result of ReadSettings below shows that none took place.
                  std::filesystem::remove(SettingsFile());
                  form.EndWithSession();
              }),
              0);
    EXPECT_NE(saved.find("Random=1"), std::string::npos) << saved;
    EXPECT_EQ(ReadSettings(), "");
    EXPECT_TRUE(messages.messages.empty());
}

// Here a failed save does not keep the program open as it does with the exit command. It ends all
// the same, without a box, and reports the failure only through its exit status.
TEST_F(LifecycleTest, TheEndOfTheSessionWithAReadOnlySettingsFileEndsWithStatusOne) {
    WriteSettings("[Form]\nLeft=10\n");
    std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_read);
    auto& form = CreateForm();
    EXPECT_EQ(RunInEventLoop([&] { form.EndWithSession(); }), 1);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(ReadSettings(), "[Form]\nLeft=10\n");
}

// A broken background is reported and turns gap filling off; the start-up goes on to its end.
TEST_F(LifecycleTest, ABrokenBackgroundFileIsReportedAndTheStartUpGoesOn) {
    const std::string background = PictureFolder() + "broken.bmp";  // not in the folder shown
    std::ofstream(background) << "not a picture";
    // Asks for gap filling with a background that is not a picture, so start-up has to read the
    // broken file.
    WriteSettings("[Option]\nbmpSize=1\nBackBmpFlag=1\n[File]\nBackBmp=" + background + "\n");
    auto& form = CreateForm();

    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find(background), std::string::npos) << messages.Last().text;
    EXPECT_TRUE(form.FbmpSize);
    // The option stays ticked while GapFillActive is false: what the settings ask for and what is
    // in effect are kept apart.
    EXPECT_TRUE(form.ckBlank->isChecked());
    EXPECT_FALSE(form.GapFillActive());
    // Icon, page and hidden tab are the same as after an undisturbed start, which shows that the
    // error did not cut the start-up short.
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
    EXPECT_FALSE(SettingsTabShown());

    form.show();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(LifecycleTest, TheAboutBoxShowsTheProgramAndItsIcon) {
    auto& form = CreateForm();
    // Returns while the box is still open, so the test can look at it without a loop of its own.
    form.pmnVersion->trigger();
    // Found by its object name, which must stay "AboutBox"; the language test looks for it under
    // the same name.
    auto* box = form.findChild<QMessageBox*>(QStringLiteral("AboutBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->text().toStdString(), "Kelvane");
    EXPECT_FALSE(box->iconPixmap().isNull());
    box->close();
}

}  // namespace
