// The window in the locale's language: the same test program runs once under ja_JP.UTF-8 and once
// under en_US.UTF-8 (KELVANE_ENGLISH says which). Every control and menu shows its text in that
// language, Japanese byte for byte as it always was; under English no visible text anywhere in the
// window, its menus, its dialogs or its message boxes is left in Japanese; English texts fit the
// places the layout gives them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <memory>

#include "form_fixture.h"
#include "language/language.h"
#include "mainwindow/open_picture_dialog.h"
#include "mainwindow/radio_group.h"
#include "platform/desktop/unserved/unserved_desktop.h"
#include "support/japanese_text.h"

namespace {

// Fixed at compile time, so it cannot follow the locale by itself; the first test checks that the
// translation chose the same language.
constexpr bool kEnglish = KELVANE_ENGLISH;

using testsupport::HasJapanese;

// Every text a person can see on a widget and its children: titles, labels, buttons, group
// captions, tabs, tips, menus and their actions.
QStringList VisibleTexts(const QWidget& top) {
    QStringList texts;
    // The search is recursive and takes hidden widgets too, so pages not on display, menus and
    // open boxes are covered as long as they descend from `top`.
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    // findChildren leaves out the widget it starts from, whose title would then be missed. The
    // cast only makes the pointer fit the list; nothing is changed through it.
    widgets.prepend(const_cast<QWidget*>(&top));
    for (const QWidget* widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip() << widget->statusTip() << widget->whatsThis();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) texts << group->title();
        // Tab captions belong to the tab widget and not to the pages, so no label or button in the
        // walk would yield them.
        if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) texts << menu->title();
        // Menu items are actions and not widgets, so they are reached only here. An action without
        // a tip of its own returns its text as the tip, which puts such a text in the list twice.
        for (const QAction* action : widget->actions()) texts << action->text() << action->toolTip();
    }
    // Qt compares a null string and an empty one as equal, so this drops both kinds.
    texts.removeAll(QString());
    return texts;
}

// Keeps order and repeats, so the result can be counted, and a failed comparison with an empty
// list prints the offending texts themselves.
QStringList JapaneseAmong(const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts)
        if (HasJapanese(text)) found << text;
    return found;
}

// Adds the translation to the fixture. `translation_` is a member, so it is built after the
// FormFixture part and before the test body, which is where CreateForm is called. At the end it is
// destroyed before the base destructor takes down the window.
class LanguageWindowTest : public testsupport::FormFixture {
protected:
    LanguageWindowTest() = default;
    // Passes another desktop through to the fixture; UnservedLanguageTest uses it.
    explicit LanguageWindowTest(platform::DesktopService& desktopService) : FormFixture(desktopService) {}

    // Installed before the window is built, as main() does.
    std::unique_ptr<language::Translation> translation_ = [] {
        testsupport::TestApplication();
        return std::make_unique<language::Translation>();
    }();
};

// Works from one table with both languages side by side, so a new control needs one row and is
// checked in both runs. The rows read the texts only, whether or not the control is visible at
// that moment; the notice about the missing notification area is read this way although the area
// is there.
TEST_F(LanguageWindowTest, EveryControlAndMenuShowsTheLocalesText) {
    // Stops here when the wrong language is active, since nearly every row would fail for that one
    // reason.
    ASSERT_EQ(translation_->Chosen(), kEnglish ? language::Language::English : language::Language::Japanese);
    auto& form = CreateForm();
    // Joins a menu's item texts in order. Separators have no text and would leave empty entries
    // between the bars.
    const auto actions = [](QMenu* menu) {
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        return texts.join('|');
    };
    // `shown` is a function so that the text is fetched when the loop reaches the row, not when
    // the table is built. Rows may act on the window first, so their order counts: the row that
    // changes the monitors affects whatever is read after it.
    const struct {
        const char* control;
        std::function<QString()> shown;
        const char* japanese;
        const char* english;
    } rows[] = {
        {"title", [&] { return form.windowTitle(); }, "現在の壁紙  (なし)", "Current wallpaper  (none)"},
        {"LbNowTitle", [&] { return form.LbNowTitle->text(); }, "お気に入り画像リスト", "Favourites"},
        {"first tab", [&] { return form.PageControl1->tabText(0); }, "壁紙エクスプローラ",
         "Wallpaper Explorer"},
        {"log tab", [&] { return form.PageControl1->tabText(form.PageControl1->indexOf(form.TabSheet2)); },
         "設定", "Settings"},
        {"monitors tab",
         [&] { return form.PageControl1->tabText(form.PageControl1->indexOf(form.TabMonitors)); }, "モニター",
         "Monitors"},
        {"rgArrangement",
         [&] {
             // The caption and the three items become one string, so a single comparison covers
             // the texts and their order.
             return QStringList{form.rgArrangement->title(), form.rgArrangement->Button(0)->text(),
                                form.rgArrangement->Button(1)->text(), form.rgArrangement->Button(2)->text()}
                 .join('|');
         },
         "複数のモニターの壁紙|すべてのモニターに同じ壁紙|モニターごとに別の壁紙|全モニターにまたがる 1 "
         "枚の壁紙",
         "Wallpaper of several monitors|The same wallpaper on every monitor|A wallpaper of its own on each "
         "monitor|One wallpaper across all monitors"},
        {"ckPortraitToPortrait", [&] { return form.ckPortraitToPortrait->text(); },
         "縦長の画像は縦向きのモニターへ", "Portrait pictures to portrait monitors"},
        {"monitors list",
         [&] {
             const QTreeWidgetItem* header = form.lvMonitors->headerItem();
             return QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}.join('|');
         },
         "名前|大きさ|向き|主", "Name|Size|Orientation|Primary"},
        {"monitors list rows",
         [&] {
             // One wide and one tall monitor, so that both orientation words appear: 1024 x 768 is
             // landscape, 768 x 1024 portrait. Only LEFT is primary, which shows the last column
             // both filled and empty.
             ChangeMonitors(
                 {{"LEFT", {{0, 0}, {1024, 768}}, true}, {"RIGHT", {{1024, 0}, {768, 1024}}, false}});
             QStringList rows;
             for (int i = 0; i < form.lvMonitors->topLevelItemCount(); ++i) {
                 const QTreeWidgetItem* row = form.lvMonitors->topLevelItem(i);
                 // The four columns are joined by blanks. RIGHT has nothing in the last one, hence
                 // the blank at the end of its expected text.
                 rows << row->text(0) + ' ' + row->text(1) + ' ' + row->text(2) + ' ' + row->text(3);
             }
             return rows.join('|');
         },
         "LEFT 1024 × 768 横 主|RIGHT 768 × 1024 縦 ",
         "LEFT 1024 × 768 landscape yes|RIGHT 768 × 1024 portrait "},
        {"the desktop's reason", [&] { return form.LbArrangementReason->text(); },
         "このデスクトップはモニターごとの壁紙にも、全体にまたがる 1 枚の壁紙にも対応していません",
         "This desktop can show neither a picture per monitor nor one picture across all monitors"},
        {"LbFileSource", [&] { return form.LbFileSource->text(); }, "なし", "None"},
        {"rgDisp", [&] { return form.rgDisp->title(); }, "表示", "Display"},
        {"rgDisp items",
         [&] {
             return QStringList{form.rgDisp->Button(0)->text(), form.rgDisp->Button(1)->text(),
                                form.rgDisp->Button(2)->text()}
                 .join('|');
         },
         "中央に表示|並べて表示|拡大して表示", "Centred|Tiled|Stretched"},
        {"ckImageSize", [&] { return form.ckImageSize->text(); }, "画像サイズ補正", "Fit to screen"},
        {"ckRandomShow", [&] { return form.ckRandomShow->text(); }, "ランダム表示", "Random"},
        {"ckStartImage", [&] { return form.ckStartImage->text(); }, "起動時に壁紙を変更",
         "Change at startup"},
        {"ckBlank", [&] { return form.ckBlank->text(); }, "隙間を埋める", "Fill the gaps"},
        {"rgAutoChange",
         [&] {
             return QStringList{form.rgAutoChange->title(), form.rgAutoChange->Button(0)->text(),
                                form.rgAutoChange->Button(1)->text()}
                 .join('|');
         },
         "モード|自動変更|手動変更", "Mode|Automatic|Manual"},
        {"LbMin, LbSec", [&] { return form.LbMin->text() + '|' + form.LbSec->text(); }, "分|秒", "min|sec"},
        {"sbChangeWallPaper", [&] { return form.sbChangeWallPaper->text(); }, "壁紙変更", "Apply"},
        {"button tips",
         [&] {
             // The order here is that of the expected string; a button added in one place needs
             // its tip at the same position in both languages.
             return QStringList{form.sbBefore->toolTip(),     form.sbAfter->toolTip(),
                                form.sbStartImage->toolTip(), form.sbBackBmpLoad->toolTip(),
                                form.sbNoPaper->toolTip(),    form.sbExit->toolTip()}
                 .join('|');
         },
         "前のファイル|次のファイル|お気に入り画像の追加|隙間を埋める背景を読み込む|壁紙を消す|常駐終了",
         "Previous file|Next file|Add to favourites|Load the background for the gaps|Remove the "
         "wallpaper|Exit Kelvane"},
        {"tray menu", [&] { return actions(form.PopupMenu1); },
         "設定画面(&T)|ファイルリスト更新(&R)|バージョン(&A)|終了(&X)",
         "Se&ttings|&Refresh File List|&About Kelvane|E&xit"},
        {"favourites menu", [&] { return actions(form.PopupMenu2); }, "リストから削除する(&D)",
         "&Delete from List"},
        {"tray tip", [&] { return notificationArea.LastCall().data.Tip(); }, "壁紙変更", "Wallpaper changer"},
        {"no-tray notice", [&] { return form.LbNoTrayNotice->text(); },
         "通知領域が見つからないため、通常のウィンドウとして動いています。通知領域が現れるとアイコンがそこに"
         "入ります。",
         "No notification area found: Kelvane runs as an ordinary window until one appears."},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message; the line number is the same for all of them.
        SCOPED_TRACE(row.control);
        // toStdString gives UTF-8, so the Japanese is compared byte for byte with the literals of
        // this file.
        EXPECT_EQ(row.shown().toStdString(), kEnglish ? row.english : row.japanese);
    }
}

// The walk itself finds the Japanese of the Japanese window; under English it finds none, in the
// window, its menus, the About box, the picture dialog, or a box the window shows.
TEST_F(LanguageWindowTest, NoVisibleTextIsLeftInTheOtherLanguage) {
    // Collects texts from three sources: the window with the About box open, the picture dialog,
    // and three message boxes provoked on purpose. The boxes go to the recording sink and are not
    // widgets, so their texts come from there and not from the walk.
    auto& form = CreateForm();
    // Has to come before the walk over the window, which finds the box only once it exists as a
    // child.
    form.pmnVersionClick();  // the About box, a child of the window
    // Without this check a missing box would go unnoticed under English, where finding nothing
    // counts as success.
    ASSERT_NE(form.findChild<QMessageBox*>(QStringLiteral("AboutBox")), nullptr);
    const QStringList windowTexts = VisibleTexts(form);
    // Built after the window's texts were taken, so its texts stay in a list of their own although
    // the window is its parent.
    mainwindow::OpenPictureDialog dialog(&form, ProgramFolder());
    const QStringList dialogTexts = VisibleTexts(dialog);

    // A box from the window's own code, and the error report of a desktop's message.
    form.ComboBox1->addItem(QString::fromStdString(ProgramFolder() + "gone.jpg"));
    // The index is set and the change handler is then called directly, inside Guarded, so that the
    // missing file ends as a recorded message.
    form.ComboBox1->setCurrentIndex(0);
    form.Guarded([&] { form.ComboBox1Change(); });
    // Arms a failure for the next picture given to the desktop, so it must stand before
    // SetWallPaper. The reason is given in Japanese in both runs; the English run expects it
    // translated by the time it reaches the box.
    desktop.FailNextHandOver("X ディスプレイ :9 に接続できません");
    form.Guarded([&] { form.SetWallPaper(WriteBmp(PictureFolder() + "a.bmp", 8, 8, {1, 2, 3})); });
    // And an imaging error: a picture that is no picture.
    const std::string damaged = PictureFolder() + "damaged.jpg";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // ShowPreview opens it.
    std::ofstream(damaged) << "no picture";
    form.Guarded([&] { form.ShowPreview(damaged); });
    // One box for each of the three steps. The comparison below joins them in this order, so a
    // missing or extra box is better reported here as a count.
    ASSERT_EQ(messages.Count(), 3);
    QStringList boxTexts;
    for (const auto& message : messages.messages) boxTexts << QString::fromStdString(message.text);

    if (kEnglish) {
        EXPECT_EQ(JapaneseAmong(windowTexts), QStringList()) << windowTexts.join('\n').toStdString();
        EXPECT_EQ(JapaneseAmong(dialogTexts), QStringList());
        // The failure's reason, given without a full stop, ends with one in the box; the text
        // about the missing file ends with its own exclamation mark.
        EXPECT_EQ(boxTexts.join('\n').toStdString(), ProgramFolder() +
                                                         "gone.jpg does not exist!\n"
                                                         "Cannot connect to the X display :9.\n"
                                                         "Cannot read the JPEG file “" +
                                                         damaged +
                                                         "”: the file does not begin as this format does.");
    } else {
        // The counterpart of the English check: it proves that the walk reaches the texts and that
        // HasJapanese recognizes them. If the walk broke and returned nothing, the English run
        // would still pass, but this one would fail.
        EXPECT_GE(JapaneseAmong(windowTexts).size(), 30) << windowTexts.join('\n').toStdString();
        EXPECT_TRUE(windowTexts.contains("Kelvane のバージョン情報"));
        EXPECT_TRUE(dialogTexts.contains("開く"));
        EXPECT_EQ(boxTexts.join('\n').toStdString(),
                  ProgramFolder() +
                      "gone.jpg は存在しません！\n"
                      "X ディスプレイ :9 に接続できません.\n"
                      "JPEG ファイル「" +
                      damaged + "」を読み込めません: ファイルの先頭がこの形式のものではありません.");
    }
}

// English is longer than Japanese: each English text still fits the place the layout gives its
// control. (The Japanese texts are the layout's own and stay as they are.)
TEST_F(LanguageWindowTest, EveryEnglishTextFitsItsPlace) {
    // Skipped and not passed, so the Japanese run's report shows that nothing was measured.
    if (!kEnglish) GTEST_SKIP() << "the layout was drawn for the Japanese texts";
    auto& form = CreateForm();
    // The room for the text: the control's width less its box and the gap after it.
    const auto room = [](const QAbstractButton* button) {
        // The sizes are asked of the button's own style, because indicator and spacing differ
        // between styles. A check box 100 wide with an indicator of 16 and a gap of 6, for
        // instance, leaves 78 for its text.
        const QStyle* style = button->style();
        if (qobject_cast<const QCheckBox*>(button))
            return button->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) -
                   style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        if (qobject_cast<const QRadioButton*>(button))
            return button->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) -
                   style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        // Reached by whatever is neither a check box nor a radio button; in this test that is
        // sbChangeWallPaper.
        return button->width() - 4;  // the speed button's frame
    };
    // The casts give every entry the same type. A braced list of different pointer types has no
    // common element type, and the loop would not compile.
    for (const QAbstractButton* button : {static_cast<const QAbstractButton*>(form.ckImageSize),
                                          static_cast<const QAbstractButton*>(form.ckRandomShow),
                                          static_cast<const QAbstractButton*>(form.ckStartImage),
                                          static_cast<const QAbstractButton*>(form.ckBlank),
                                          static_cast<const QAbstractButton*>(form.rgDisp->Button(0)),
                                          static_cast<const QAbstractButton*>(form.rgDisp->Button(1)),
                                          static_cast<const QAbstractButton*>(form.rgDisp->Button(2)),
                                          static_cast<const QAbstractButton*>(form.rgAutoChange->Button(0)),
                                          static_cast<const QAbstractButton*>(form.rgAutoChange->Button(1)),
                                          static_cast<const QAbstractButton*>(form.sbChangeWallPaper)}) {
        // Measured with the button's own font as one unbroken line. The text goes in as it stands,
        // so an ampersand marking a shortcut would be counted as a character; the texts in this
        // list have none.
        const int advance = QFontMetrics(button->font()).horizontalAdvance(button->text());
        EXPECT_LE(advance, room(button)) << button->text().toStdString();
    }
    // The monitors page, as it shows with two monitors (its group places its items once shown).
    ChangeMonitors({{"LEFT", {{0, 0}, {1024, 768}}, true}, {"RIGHT", {{1024, 0}, {768, 1024}}, false}});
    // Brought to the front before the window is shown, because the widths read below are right
    // only after the group has placed its items.
    form.PageControl1->setCurrentWidget(form.TabMonitors);
    form.show();
    for (const QAbstractButton* button : {static_cast<const QAbstractButton*>(form.rgArrangement->Button(0)),
                                          static_cast<const QAbstractButton*>(form.rgArrangement->Button(1)),
                                          static_cast<const QAbstractButton*>(form.rgArrangement->Button(2)),
                                          static_cast<const QAbstractButton*>(form.ckPortraitToPortrait)}) {
        const int advance = QFontMetrics(button->font()).horizontalAdvance(button->text());
        EXPECT_LE(advance, room(button)) << button->text().toStdString();
    }
    // The notice under the window is one line across it.
    EXPECT_LE(QFontMetrics(form.LbNoTrayNotice->font()).horizontalAdvance(form.LbNoTrayNotice->text()) +
                  form.LbNoTrayNotice->indent(),
              form.LbNoTrayNotice->width());
    // The labels grow with their text: they end before the next control begins.
    EXPECT_LE(form.LbNowTitle->geometry().right(), form.ComboBox1->geometry().left());
    // right() is the last column inside the rectangle, left + width - 1: a label at 10 with a
    // width of 50 ends at 59.
    EXPECT_LE(form.LbMin->geometry().right(), form.sbChangeWallPaper->geometry().left());
}

// A session nothing serves says so in the locale's language.
struct UnservedSession {
    // Held in a base class and not in the test class itself, so that it can exist before the
    // fixture does.
    platform::UnservedDesktop unserved{platform::NoDesktopReason()};
};

// The order of the bases matters. They are built from left to right, so `unserved` is complete
// when LanguageWindowTest receives a reference to it, and it is destroyed only after the fixture
// and its window. As an ordinary member it would be built after the fixture and destroyed before
// it.
class UnservedLanguageTest : private UnservedSession, public LanguageWindowTest {
protected:
    UnservedLanguageTest() : LanguageWindowTest(unserved) {}
};

// Building the window is enough to produce the message; no wallpaper is set. The Japanese run
// expects the backend's reason unchanged, the English run its translation.
TEST_F(UnservedLanguageTest, TheReasonAtStartIsInTheLocalesLanguage) {
    CreateForm();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().text,
              kEnglish
                  ? "The wallpaper cannot be changed on this desktop (there is neither an X display nor a "
                    "supported Wayland compositor). Browsing and previewing pictures still work."
                  : platform::NoDesktopReason());
}

}  // namespace
