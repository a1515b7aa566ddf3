// The favourites list on the real window with a fake environment, offscreen: adding, choosing
// (through the box's own signal), removing (through its menu item), missing files, keys.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "platform/file_permissions_bind.h"
#include "platform/session/message_sink.h"

namespace {

namespace fs = std::filesystem;

std::string WithoutTrailingSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

class FavouritesTest : public testsupport::FormFixture {
protected:
    // Folder one/ holds a.bmp, b.bmp, c.bmp (10, 20, 30 pixels wide), folder two/ holds x.bmp
    // (90 wide). The window starts with `favourites` in its settings file and shows one/.
    mainwindow::TWallPaperForm& Start(const std::vector<std::string>& favourites = {}) {
        one = Folder("one");
        two = Folder("two");
        WriteBmp(one + "a.bmp", 10, 10, {10, 20, 30});
        WriteBmp(one + "b.bmp", 20, 10, {10, 20, 30});
        WriteBmp(one + "c.bmp", 30, 10, {10, 20, 30});
        WriteBmp(two + "x.bmp", 90, 10, {10, 20, 30});
        std::string settings = "[File]\nCount=" + std::to_string(favourites.size()) + "\n";
        for (std::size_t i = 0; i < favourites.size(); ++i)
            settings += std::to_string(i) + "=" + favourites[i] + "\n";
        WriteSettings(settings);
        auto& form = CreateForm();
        form.ShellTreeView1->SetPath(one);
        return form;
    }

    std::string Folder(const std::string& name) {
        const std::string path = PictureFolder() + name + "/";
        fs::create_directories(path);
        return path;
    }

    std::vector<std::string> Favourites() {
        std::vector<std::string> entries;
        for (int i = 0; i < Form().ComboBox1->count(); ++i)
            entries.push_back(Form().ComboBox1->itemText(i).toStdString());
        return entries;
    }
    std::string BoxText() { return Form().ComboBox1->currentText().toStdString(); }

    // The user picks entry `index` in the drop-down.
    void Choose(int index) {
        Form().ComboBox1->setCurrentIndex(index);
        emit Form().ComboBox1->activated(index);
    }
    // The user selects entry `index` of the picture list and presses the add button.
    void Add(int index) {
        Form().SelectAndShow(index);
        Form().sbStartImage->click();
    }
    void Remove() { Form().pnDelComboList->trigger(); }

    components::TFileListBoxEx& List() { return *Form().FileListBoxEx1; }
    std::string Label() { return Form().LbFileSource->text().toStdString(); }

    std::string one;
    std::string two;
};

TEST_F(FavouritesTest, AddingPutsTheSelectedPictureOnTopAndKeepsItOnce) {
    Start();
    Add(1);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{one + "b.bmp"}));
    Add(0);
    Add(2);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{one + "c.bmp", one + "a.bmp", one + "b.bmp"}));
    Add(0);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{one + "a.bmp", one + "c.bmp", one + "b.bmp"}));
    EXPECT_EQ(BoxText(), one + "a.bmp");
}

TEST_F(FavouritesTest, TheEleventhPictureDropsTheOneUsedLongestAgo) {
    auto& form = Start();
    const std::string many = Folder("many");
    for (int i = 0; i <= 10; ++i) WriteBmp(many + "p" + std::to_string(100 + i) + ".bmp", 4, 4, {1, 2, 3});
    form.ShellTreeView1->SetPath(many);
    for (int i = 0; i <= 10; ++i) Add(i);
    ASSERT_EQ(Favourites().size(), 10u);
    EXPECT_EQ(Favourites().front(), many + "p110.bmp");
    EXPECT_EQ(Favourites().back(), many + "p101.bmp");  // p100 is gone

    Choose(9);  // choosing never lengthens the list
    EXPECT_EQ(Favourites().size(), 10u);
    EXPECT_EQ(Favourites().front(), many + "p101.bmp");
}

TEST_F(FavouritesTest, AListLongerThanTenFromTheSettingsFileKeepsItsLength) {
    std::vector<std::string> saved;
    for (int i = 0; i < 12; ++i) saved.push_back("/elsewhere/" + std::to_string(i) + ".bmp");
    Start(saved);
    Add(0);
    ASSERT_EQ(Favourites().size(), 12u);
    EXPECT_EQ(Favourites().front(), one + "a.bmp");
    EXPECT_EQ(Favourites().back(), "/elsewhere/10.bmp");
}

TEST_F(FavouritesTest, PathsThatDifferOnlyInLetterCaseAreDifferentEntries) {
    auto& form = Start();
    const std::string mixed = Folder("mixed");
    WriteBmp(mixed + "pic.bmp", 11, 10, {1, 2, 3});
    WriteBmp(mixed + "PIC.bmp", 12, 10, {1, 2, 3});
    form.ShellTreeView1->SetPath(mixed);
    const int upper = List().FindEntry("PIC.bmp");
    const int lower = List().FindEntry("pic.bmp");
    ASSERT_NE(upper, lower);
    Add(upper);
    Add(lower);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{mixed + "pic.bmp", mixed + "PIC.bmp"}));

    Choose(1);  // opens exactly that file, not its namesake in the other case
    EXPECT_EQ(form.SelectedPath(), mixed + "PIC.bmp");
    EXPECT_EQ(Label(), "サイズ 12 × 10");
}

// A file name is bytes; one that is no UTF-8 is listed, previewed, applied, kept as a favourite,
// saved and opened again by its own bytes (shown with U+FFFD where a byte is no text).
TEST_F(FavouritesTest, ANameThatIsNoUtf8IsUsedByItsOwnBytesFromTheListToTheSettingsFile) {
    auto& form = Start();
    const std::string name = "\xE9t\xE9.bmp";
    const std::string path = WriteBmp(one + name, 40, 10, {1, 2, 3});
    struct RemoveAtEnd {  // QTemporaryDir cannot name it to remove it
        std::string path;
        ~RemoveAtEnd() { fs::remove(path); }
    } removeAtEnd{path};
    form.pmnReFaileReadClick();
    const int index = List().FindEntry(name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(List().EntryName(index), name);
    EXPECT_EQ(List().Entry(index), QString::fromUtf8("\uFFFDt\uFFFD.bmp"));

    form.SelectAndShow(index);
    form.FileListBoxEx1Click();  // the user's choice: the preview
    EXPECT_EQ(Label(), "サイズ 40 × 10");
    form.sbStartImage->click();
    EXPECT_EQ(form.SelectedPath(), path);
    form.SetWallPaper(form.SelectedPath());
    EXPECT_EQ(form.WallFileName, path);
    EXPECT_EQ(desktop.ShownWallpaper().path, path);  // a BMP as it is goes to the desktop itself
    EXPECT_TRUE(messages.messages.empty()) << messages.Last().text;

    DestroyForm();  // the apply saved the settings
    auto& restarted = CreateForm();
    EXPECT_EQ(restarted.WallFileName, path);
    restarted.ShellTreeView1->SetPath(two);
    Choose(0);
    EXPECT_EQ(restarted.SelectedPath(), path);
    EXPECT_EQ(Label(), "サイズ 40 × 10");
    EXPECT_TRUE(messages.messages.empty()) << messages.Last().text;
}

TEST_F(FavouritesTest, AddingWithoutASelectionEmptiesTheBoxAndWithoutPicturesDoesNothing) {
    auto& form = Start({"/elsewhere/f.bmp"});
    List().SetItemIndex(-1);
    form.sbStartImage->click();
    EXPECT_EQ(BoxText(), "");
    EXPECT_EQ(Favourites(), (std::vector<std::string>{"/elsewhere/f.bmp"}));

    form.ComboBox1->setCurrentIndex(0);
    form.ShellTreeView1->SetPath(Folder("empty"));
    form.sbStartImage->click();
    EXPECT_EQ(BoxText(), "/elsewhere/f.bmp");
    EXPECT_EQ(Favourites(), (std::vector<std::string>{"/elsewhere/f.bmp"}));
}

TEST_F(FavouritesTest, ChoosingMovesTheEntryToTheTopAndOpensItWithoutTouchingTheLog) {
    auto& form = Start();
    for (const std::string& path : {one + "a.bmp", two + "x.bmp", one + "c.bmp"})
        form.ComboBox1->addItem(QString::fromStdString(path));
    form.Memo1->setPlainText("kept");
    form.WallIndex = 2;

    Choose(1);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{two + "x.bmp", one + "a.bmp", one + "c.bmp"}));
    EXPECT_EQ(BoxText(), two + "x.bmp");
    EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(two));
    EXPECT_EQ(form.SelectedPath(), two + "x.bmp");
    EXPECT_EQ(Label(), "サイズ 90 × 10");
    EXPECT_EQ(form.Memo1->toPlainText(), "kept");
    EXPECT_FALSE(form.FromFavourite);

    Choose(2);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{one + "c.bmp", two + "x.bmp", one + "a.bmp"}));
    EXPECT_EQ(form.SelectedPath(), one + "c.bmp");
    EXPECT_EQ(Label(), "サイズ 30 × 10");
    EXPECT_EQ(form.Memo1->toPlainText(), "kept");
    EXPECT_TRUE(messages.messages.empty());
}

// A favourite whose folder cannot be listed ends the open: the tree, the list, its selection and
// the preview stay as they were (and so does what "壁紙変更" would apply), though the picture
// in the shown folder has the same name.
TEST_F(FavouritesTest, AFavouriteWhoseFolderCannotBeListedLeavesTheListAndPreviewAsTheyWere) {
    auto& form = Start();
    const std::string locked = Folder("locked");
    WriteBmp(locked + "a.bmp", 70, 10, {10, 20, 30});
    form.ComboBox1->addItem(QString::fromStdString(one + "c.bmp"));
    form.ComboBox1->addItem(QString::fromStdString(locked + "a.bmp"));
    form.SelectAndShow(2);
    form.FileListBoxEx1Click();
    const QImage previewBefore = form.Image1->Picture();
    fs::permissions(locked, fs::perms::owner_exec);  // the file is there, the folder cannot be listed
    {
        platformtest::FilePermissionsBind bind;
        ASSERT_TRUE(bind.Ok());
        Choose(1);
    }
    fs::permissions(locked, fs::perms::owner_all);

    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.Last().text.find(WithoutTrailingSlash(locked)), std::string::npos)
        << messages.Last().text;
    EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(one));
    EXPECT_EQ(List().Folder(), WithoutTrailingSlash(one));
    EXPECT_EQ(form.SelectedPath(), one + "c.bmp");
    EXPECT_EQ(Label(), "サイズ 30 × 10");
    EXPECT_EQ(form.Image1->Picture(), previewBefore);
    EXPECT_FALSE(form.FromFavourite);
}

// The list is not re-read for a folder it already shows: a file made since then is not found.
TEST_F(FavouritesTest, AFavouriteInTheShownFolderDoesNotRereadTheList) {
    auto& form = Start();
    WriteBmp(one + "d.bmp", 40, 10, {1, 2, 3});
    form.ComboBox1->addItem(QString::fromStdString(one + "d.bmp"));
    form.Memo1->setPlainText("kept");
    const std::string label = Label();

    Choose(0);
    EXPECT_EQ(List().Count(), 3);
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(Label(), label);
    EXPECT_EQ(form.Memo1->toPlainText(), "kept");
}

TEST_F(FavouritesTest, AFavouriteWhoseFileIsGoneIsNamedInAWarningAndMovesToTheTop) {
    auto& form = Start({"/elsewhere/a.bmp", "/elsewhere/ghost.bmp"});
    form.SelectAndShow(1);
    Choose(1);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().text, "/elsewhere/ghost.bmp は存在しません！");
    EXPECT_EQ(messages.Last().caption, "Kelvane");
    EXPECT_EQ(messages.Last().kind, platform::MessageKind::Warning);
    EXPECT_EQ(Favourites(), (std::vector<std::string>{"/elsewhere/ghost.bmp", "/elsewhere/a.bmp"}));
    EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(one));
    EXPECT_EQ(form.SelectedPath(), one + "b.bmp");
}

TEST_F(FavouritesTest, RemovingOpensTheEntryThatTakesItsPlace) {
    const struct {
        const char* name;
        int shown;                   // the entry the box shows, -1 for none
        std::vector<int> remaining;  // pictures a, b, c as 0, 1, 2, top first
        int opened;
    } cases[] = {
        {"the last of three", 2, {1, 0}, 1},
        {"the first of three", 0, {1, 2}, 1},
        {"the middle one", 1, {2, 0}, 2},
        {"nothing shown", -1, {0, 1, 2}, 0},
    };
    auto& form = Start();
    const std::string pictures[] = {one + "a.bmp", one + "b.bmp", one + "c.bmp"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.ComboBox1->clear();
        for (const std::string& path : pictures) form.ComboBox1->addItem(QString::fromStdString(path));
        form.ComboBox1->setCurrentIndex(c.shown);
        List().SetItemIndex(-1);

        Remove();
        std::vector<std::string> expected;
        for (int i : c.remaining) expected.push_back(pictures[i]);
        EXPECT_EQ(Favourites(), expected);
        EXPECT_EQ(BoxText(), pictures[c.opened]);
        EXPECT_EQ(form.SelectedPath(), pictures[c.opened]);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FavouritesTest, RemovingTheOnlyEntryLeavesTheBoxEmptyAndOpensNothing) {
    auto& form = Start({"/elsewhere/only.bmp"});
    form.SelectAndShow(2);
    Remove();
    EXPECT_TRUE(Favourites().empty());
    EXPECT_EQ(BoxText(), "");
    Remove();  // and from the empty list
    EXPECT_TRUE(Favourites().empty());
    EXPECT_EQ(form.SelectedPath(), one + "c.bmp");
    EXPECT_TRUE(messages.messages.empty());

    form.SaveSettings();  // no empty entry reaches the settings file either
    EXPECT_NE(ReadSettings().find("Count=0"), std::string::npos);
}

TEST_F(FavouritesTest, KeysNeitherEditTheBoxNorChooseAnEntry) {
    auto& form = Start();
    Add(0);
    Add(1);  // favourites b, a; the box shows b
    form.ShellTreeView1->SetPath(two);
    ASSERT_FALSE(form.ComboBox1->isEditable());
    const struct {
        Qt::Key key;
        const char* text;
    } keys[] = {{Qt::Key_Down, ""},   {Qt::Key_Up, ""},        {Qt::Key_End, ""}, {Qt::Key_PageDown, ""},
                {Qt::Key_Delete, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_A, "a"},  {Qt::Key_Return, ""}};
    for (QObject* target :
         {static_cast<QObject*>(form.ComboBox1), static_cast<QObject*>(form.ComboBox1->view())}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(k.key);
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
            QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
            EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
        }
    }
    EXPECT_EQ(Favourites(), (std::vector<std::string>{one + "b.bmp", one + "a.bmp"}));
    EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(two));  // nothing was opened
}

// A favourite whose picture cannot be previewed: the error is reported, and the folder changes
// after it run in full again (clearing the log and previewing the first picture).
TEST_F(FavouritesTest, AFailingPreviewDoesNotLeaveTheFavouriteFlagSet) {
    auto& form = Start();
    std::ofstream(two + "bad.bmp", std::ios::binary) << "not a picture";
    form.ComboBox1->addItem(QString::fromStdString(two + "bad.bmp"));
    Choose(0);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().kind, platform::MessageKind::Error);
    EXPECT_FALSE(form.FromFavourite);

    form.Memo1->setPlainText("old log");
    form.ShellTreeView1->SetPath(one);
    EXPECT_EQ(form.Memo1->toPlainText(), "");
    EXPECT_EQ(form.SelectedPath(), one + "a.bmp");
}

}  // namespace
