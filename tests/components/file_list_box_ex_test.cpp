// The picture list on real temporary folders, offscreen: what it lists and in which order, the
// selection and its path, which selections raise Click, re-reading, unreadable folders, readings
// that wait in an event loop, and the rows drawn by the owner.

#include "components/file_list_box_ex.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>

#include "components/file_mask.h"
#include "support/file_text.h"
#include "support/temporary_folder.h"
#include "support/test_application.h"

namespace {

namespace fs = std::filesystem;
using components::EFolderReadError;
using components::OwnerDrawState;
using components::TFileListBoxEx;
using testsupport::TemporaryFolder;
using testsupport::WriteText;

// Reads the rows back in index order, so a single comparison checks which names are listed and
// where each one stands. An empty list gives an empty QStringList.
QStringList Entries(const TFileListBoxEx& list) {
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i) entries << list.Entry(i);
    return entries;
}

class FileListBoxExTest : public ::testing::Test {
protected:
    // The content is a single "x", not picture data, yet the tests expect such files to be listed:
    // the name decides, not what is inside.
    void Add(const std::string& name) { WriteText(folder.File(name), "x"); }

    // Members are built from top to bottom and destroyed in reverse, so the list goes before its
    // folder does. This one is a reference, so the end of a test does not end the application.
    QApplication& application = testsupport::TestApplication();  // before any widget
    TemporaryFolder folder;
    TFileListBoxEx list;
};

TEST_F(FileListBoxExTest, ListsThePicturesOfTheFolderByNameIgnoringCase) {
    // Seven of these eleven names are expected. "note.txt" and "picture.jpg.txt" end in another
    // extension, "jpg" has no dot at all, and ".hidden.jpg" is a hidden file by its leading dot.
    for (const char* name : {"cherry.JPG", "Banana.jpeg", "apple.bmp", "Date.Bmp", "10.jpg", "9.jpg",
                             "note.txt", "picture.jpg.txt", "jpg", ".hidden.jpg", "Apple.jpg"}) {
        Add(name);
    }
    // Its name fits a picture, so only a check of the entry's type can keep it out of the list.
    fs::create_directory(folder.File("folder.jpg"));
    fs::create_symlink(folder.File("apple.bmp"), folder.File("link.bmp"));      // a link to a picture is one
    fs::create_symlink(folder.File("folder.jpg"), folder.File("linkdir.jpg"));  // a link to a folder is not
    // Creating a symbolic link does not check its target, so this succeeds and leaves a link that
    // leads nowhere. The list must skip it and not fail on it.
    fs::create_symlink(folder.File("missing.jpg"), folder.File("broken.jpg"));

    list.SetFolder(folder.Path());

    // Collation, not byte order: "Banana" after "apple", "10" before "9"; "apple.bmp" and
    // "Apple.jpg" by their extensions since their names differ only in case.
    EXPECT_EQ(Entries(list), (QStringList{"10.jpg", "9.jpg", "apple.bmp", "Apple.jpg", "Banana.jpeg",
                                          "cherry.JPG", "Date.Bmp", "link.bmp"}));
    // Reading a folder selects nothing by itself: the index is -1 and the path is empty until
    // something is selected.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.SelectedPath(), "");
}

TEST_F(FileListBoxExTest, ListsEveryReadablePictureFormat) {
    // Twelve names, of which the first nine are expected; the .psd, .svg and .ico files must be
    // missing. The leading letters a to l fix the order, so the extensions play no part in it.
    for (const char* name : {"a.PNG", "b.webp", "c.Gif", "d.tif", "e.TIFF", "f.heic", "g.HEIF", "h.avif",
                             "i.jxl", "j.psd", "k.svg", "l.ico"}) {
        Add(name);
    }
    list.SetFolder(folder.Path());
    EXPECT_EQ(Entries(list), (QStringList{"a.PNG", "b.webp", "c.Gif", "d.tif", "e.TIFF", "f.heic", "g.HEIF",
                                          "h.avif", "i.jxl"}));
}

TEST_F(FileListBoxExTest, NamesThatTheCollationHoldsEqualKeepAFixedOrder) {
    // Both files exist side by side only on a file system that tells case apart. "b.jpg" is
    // created first, so the order of creation would not give the expected result by accident.
    Add("b.jpg");
    Add("B.jpg");
    list.SetFolder(folder.Path());
    // The tie is broken by the plain comparison of the strings: "B" is U+0042 and "b" is U+0062,
    // so "B.jpg" comes first.
    EXPECT_EQ(Entries(list), (QStringList{"B.jpg", "b.jpg"}));
}

// A mask's "*.ext" patterns are looked up by the name's extension; each mask and name must match
// exactly as the patterns read as wildcards would.
TEST(FileMaskTest, MatchesAsItsWildcardsDo) {
    const QStringList masks = {"*.jpg;*.JPEG;*.bmp", "*.tar.gz", "IMG_????.jpg;*.png", "*", "*.*", "*.[jb]mp",
                               " *.webp ; *.heic ",  ""};
    const QStringList names = {"a.jpg",    "A.JPG",    "a.Jpeg", "a.jpg.txt",    "jpg",        "a.bmp",
                               "x.tar.gz", "x.TAR.GZ", "x.gz",   "IMG_0001.jpg", "IMG_1.jpg",  "写真.PNG",
                               "plain",    "a.jmp",    "a.webp", "b.HEIC",       "photo.jpg ", "ﬁle.jpg"};
    for (const QString& mask : masks) {
        const components::FileMask fileMask(mask);
        for (const QString& name : names) {
            // A name matches if at least one pattern does, and each pattern has to cover the whole
            // name. So "x.tar.gz" fits "*.tar.gz" but "x.gz" does not. Patterns are trimmed and
            // names are not: "photo.jpg " with its trailing space does not fit "*.jpg".
            bool expected = false;
            for (const QString& pattern : mask.split(';', Qt::SkipEmptyParts)) {
                const QRegularExpression wildcard(
                    QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                    QRegularExpression::CaseInsensitiveOption);
                expected = expected || wildcard.match(name).hasMatch();
            }
            EXPECT_EQ(fileMask.Matches(name), expected) << mask.toStdString() << " / " << name.toStdString();
        }
    }
}

// A large folder is sorted in two halves at once and merged: the whole list in collation order.
TEST_F(FileListBoxExTest, ALargeFolderIsListedInTheSameOrder) {
    const char* stems[] = {"IMG_", "img_", "写真", "Holiday ", "scan-", "Ａ"};
    // 7919 and 24001 have no common factor, so the number differs for each i below 24001 and no
    // two files share a name, even where the stems differ only in case. For i = 1 the stem index
    // is 7 % 6 = 1 and the number 7919, which gives "img_7919.jpg"; i = 0 gives "IMG_0.JPG". The
    // largest product is about 190 million and fits an int.
    for (int i = 0; i < 24000; ++i) {
        Add(std::string(stems[(i * 7) % 6]) + std::to_string((i * 7919) % 24001) +
            ((i % 3) != 0 ? ".jpg" : ".JPG"));
    }
    list.SetFolder(folder.Path());
    ASSERT_EQ(list.Count(), 24000);
    // Built here independently of the list, with the default locale and no regard to case, as the
    // expected order of the first test also implies.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Checking neighbours is enough, because the order is transitive. Names that collate equal
    // must rise by plain comparison, which also rules out a name listed twice, since a < a is
    // false. The assertion stops at the first wrong pair instead of reporting thousands.
    for (int i = 1; i < list.Count(); ++i) {
        const QString a = list.Entry(i - 1), b = list.Entry(i);
        const int order = collator.compare(a, b);
        ASSERT_TRUE(order < 0 || (order == 0 && a < b))
            << i << ": " << a.toStdString() << " / " << b.toStdString();
    }
}

// A reading that waits in an event loop: events run meanwhile (Reading() says so), the list and
// its errors are those of a reading that does not wait, and an application that ends during the
// wait (which leaves every event loop at once) still gets the whole list.
TEST_F(FileListBoxExTest, AReadingThatWaitsLetsEventsRunAndGivesTheSameList) {
    for (const char* name : {"b.jpg", "A.jpg", "c.txt"}) Add(name);
    // With a limit of zero even this tiny folder takes the path through the event loop, so the
    // test needs no slow disk.
    list.SetEventLoopAfter(std::chrono::milliseconds(0));
    QSignalSpy ended(&list, &TFileListBoxEx::ReadingEnded);
    bool ranWhileReading = false;
    // A queued call runs only when an event loop delivers it. Nothing between here and the check
    // runs events except SetFolder, so the flag becomes true only if events ran inside it while
    // Reading() was true.
    QMetaObject::invokeMethod(
        &list, [&] { ranWhileReading = list.Reading(); }, Qt::QueuedConnection);

    list.SetFolder(folder.Path());
    EXPECT_TRUE(ranWhileReading);
    EXPECT_FALSE(list.Reading());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(Entries(list), (QStringList{"A.jpg", "b.jpg"}));

    // A failed reading also has to raise ReadingEnded, so the count goes from 1 to 2, while the
    // folder and its entries stay those of the last good reading.
    EXPECT_THROW(list.SetFolder(folder.File("missing")), EFolderReadError);
    EXPECT_EQ(ended.count(), 2);
    EXPECT_EQ(list.Folder(), folder.Path());
    EXPECT_EQ(Entries(list), (QStringList{"A.jpg", "b.jpg"}));

    Add("d.jpg");
    QStringList listed;
    // The timer fires inside exec(), because exit() has no effect before the main loop runs. The
    // exit is queued first and Update() called after it, so the exit is delivered in the loop in
    // which Update() waits and ends that one too. The entries are copied right after Update()
    // returns, to show that the list was whole by then.
    QTimer::singleShot(0, &list, [&] {
        QMetaObject::invokeMethod(
            &list, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        list.Update();
        listed = Entries(list);
    });
    QCoreApplication::exec();
    EXPECT_EQ(listed, (QStringList{"A.jpg", "b.jpg", "d.jpg"}));
    EXPECT_FALSE(list.Reading());
}

TEST_F(FileListBoxExTest, SelectedPathJoinsFolderAndNameWithOneSlash) {
    Add("a.jpg");
    // Both spellings must give the same path with one slash. A fresh list for each pass makes the
    // second one read the folder, where a shared list would take it for the folder already listed.
    for (const std::string& given : {folder.Path(), folder.Path() + "/"}) {
        SCOPED_TRACE(given);
        TFileListBoxEx fresh;
        fresh.SetFolder(given);
        fresh.SetItemIndex(0);
        EXPECT_EQ(fresh.SelectedPath(), folder.Path() + "/a.jpg");
    }
    TFileListBoxEx root;
    // The root is the one path whose trailing slash must stay: stripped of it, the path would be
    // empty. What the root holds depends on the machine, so only Folder() is checked.
    root.SetFolder("/");
    EXPECT_EQ(root.Folder(), "/");
}

TEST_F(FileListBoxExTest, AnIndexOutOfRangeSelectsNothing) {
    Add("a.jpg");
    Add("b.jpg");
    list.SetFolder(folder.Path());
    // With two entries the valid indexes are 0 and 1; 2 is the first one past the end.
    for (int index : {-2, -1, 2, 7}) {
        SCOPED_TRACE(index);
        // Selects a valid entry first, so the -1 expected below comes from the call under test and
        // is not left over from the previous pass.
        list.SetItemIndex(1);
        list.SetItemIndex(index);
        EXPECT_EQ(list.ItemIndex(), -1);
        EXPECT_EQ(list.SelectedPath(), "");
    }
}

TEST_F(FileListBoxExTest, OnlyTheUsersSelectionRaisesClick) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Add(name);
    // The list needs a size and must be shown for the key and mouse events further down. Three
    // rows of 13 pixels fit into the height of 100, so the third row can be clicked without
    // scrolling.
    list.resize(200, 100);
    list.show();
    list.SetFolder(folder.Path());
    QSignalSpy clicks(&list, &TFileListBoxEx::Click);

    list.SetItemIndex(0);
    list.SetItemIndex(2);
    list.SetItemIndex(-1);
    // The same folder with a slash added, and after it a forced re-reading: neither may count as a
    // choice of the user's.
    list.SetFolder(folder.Path() + "/");
    list.Update();
    EXPECT_EQ(clicks.count(), 0) << "a selection by program raised Click";

    list.SetItemIndex(0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);

    // visualRect() answers in viewport coordinates, and an item view takes its mouse events
    // through the viewport, so the click is sent there and not to the list itself.
    const QRect third = list.visualRect(list.model()->index(2, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(clicks.count(), 2);
}

// Every click on the selected entry is a Click (it brings the preview back to it), and no click
// or key of the user's, Ctrl held or not, leaves the list without its selected entry.
TEST_F(FileListBoxExTest, ClicksOnTheSelectedEntryRaiseClickAndNeverClearIt) {
    for (const char* name : {"a.jpg", "b.jpg"}) Add(name);
    list.resize(200, 100);
    list.show();
    list.SetFolder(folder.Path());
    QSignalSpy clicks(&list, &TFileListBoxEx::Click);
    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    ASSERT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);
    // The selection does not change here, so a Click tied only to a change of selection would be
    // missed.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(clicks.count(), 2) << "a click on the selected entry raised no Click";

    // In Qt's extended selection Ctrl+click toggles an entry, which would clear the only selected
    // one. Here it must stay selected and still count as a Click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    EXPECT_EQ(list.ItemIndex(), 1) << "Ctrl+click cleared the selection";
    EXPECT_EQ(clicks.count(), 3);
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.ItemIndex(), 1) << "Ctrl+Space cleared the selection";
    // The index is checked only after both keys, so it does not matter whether Ctrl+Up already
    // selects or just moves the current entry and leaves the selecting to Ctrl+Space.
    QTest::keyClick(&list, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.SelectedPath(), folder.Path() + "/a.jpg");
}

TEST_F(FileListBoxExTest, DoubleClickRaisesDblClick) {
    Add("a.jpg");
    list.resize(200, 100);
    list.show();
    list.SetFolder(folder.Path());
    QSignalSpy doubleClicks(&list, &TFileListBoxEx::DblClick);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                       list.visualRect(list.model()->index(0, 0)).center());
    EXPECT_EQ(doubleClicks.count(), 1);
}

TEST_F(FileListBoxExTest, TheSameFolderIsNotReadAgainButUpdateRereadsIt) {
    Add("a.jpg");
    list.SetFolder(folder.Path());
    list.SetItemIndex(0);
    // Added after the reading, so its presence in the list tells whether the folder was read
    // again.
    Add("b.jpg");

    list.SetFolder(folder.Path() + "/");
    EXPECT_EQ(Entries(list), QStringList{"a.jpg"});
    EXPECT_EQ(list.ItemIndex(), 0) << "setting the listed folder again dropped the selection";

    // Update() reads the folder even though it is the listed one, and the new list starts without
    // a selection.
    list.Update();
    EXPECT_EQ(Entries(list), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(list.ItemIndex(), -1);

    // An emptied folder is no error: the list is simply empty, unlike the vanished folder in a
    // later test, which throws.
    fs::remove(folder.File("a.jpg"));
    fs::remove(folder.File("b.jpg"));
    list.Update();
    EXPECT_EQ(list.Count(), 0);
}

// On a file system that tells "Pics" from "pics", they are two folders with their own pictures.
// Also two names whose bytes are no UTF-8 and decode alike (U+FFFD) name two folders.
TEST_F(FileListBoxExTest, FoldersThatDifferOnlyInCaseOrInBytesAreDifferentFolders) {
    // The bytes E9 and E8 each open a longer UTF-8 sequence that never follows, so both names
    // decode to "p" and U+FFFD. If folders were compared as decoded text, the second SetFolder
    // would seem to name the listed folder and "small.jpg" would remain.
    for (const auto& [first, second] : {std::pair{"pics", "Pics"}, std::pair{"p\xE9", "p\xE8"}}) {
        SCOPED_TRACE(second);
        fs::create_directory(folder.File(first));
        fs::create_directory(folder.File(second));
        WriteText(folder.File(std::string(first) + "/small.jpg"), "x");
        WriteText(folder.File(std::string(second) + "/large.jpg"), "x");
        list.SetFolder(folder.File(first));
        list.SetFolder(folder.File(second));
        EXPECT_EQ(Entries(list), QStringList{"large.jpg"});
        // The path must carry the folder's original bytes; one rebuilt from the decoded text would
        // name a folder that does not exist.
        EXPECT_EQ(list.EntryPath(0), folder.File(std::string(second) + "/large.jpg"));
    }
}

TEST_F(FileListBoxExTest, AFolderThatCannotBeReadLeavesTheListAsItWas) {
    Add("a.jpg");
    Add("b.jpg");
    list.SetFolder(folder.Path());
    list.SetItemIndex(1);
    WriteText(folder.File("file.txt"), "not a folder");
    fs::create_directory(folder.File("vanishing"));

    struct Case {
        const char* name;
        std::string path;
    };
    for (const Case& unreadable :
         {Case{"a file", folder.File("file.txt")}, Case{"a missing folder", folder.File("missing")}}) {
        SCOPED_TRACE(unreadable.name);
        // Caught by hand, since the message is checked as well: it has to name the path that could
        // not be read.
        try {
            list.SetFolder(unreadable.path);
            ADD_FAILURE() << "no error";
        } catch (const EFolderReadError& error) {
            EXPECT_NE(std::string(error.what()).find(unreadable.path), std::string::npos) << error.what();
        }
        // Folder, entries and selection must all survive, so the old list may only be replaced
        // once the new reading has succeeded.
        EXPECT_EQ(list.Folder(), folder.Path());
        EXPECT_EQ(Entries(list), (QStringList{"a.jpg", "b.jpg"}));
        EXPECT_EQ(list.ItemIndex(), 1);
    }

    // A listed folder that vanished: re-reading it fails the same way.
    list.SetFolder(folder.File("vanishing"));
    fs::remove(folder.File("vanishing"));
    EXPECT_THROW(list.Update(), EFolderReadError);
}

TEST_F(FileListBoxExTest, FindEntryPrefersTheExactNameOverOneThatDiffersInCase) {
    Add("Photo.jpg");
    Add("photo.JPG");
    Add("other.bmp");
    list.SetFolder(folder.Path());
    // Looking up both spellings matters: a search that took the first match regardless of case
    // would return the same row for the two, and one of these checks would fail.
    EXPECT_EQ(list.Entry(list.FindEntry("photo.JPG")), "photo.JPG");
    EXPECT_EQ(list.Entry(list.FindEntry("Photo.jpg")), "Photo.jpg");
    // No entry has exactly this name, so the search falls back to the one that differs in case.
    EXPECT_EQ(list.Entry(list.FindEntry("OTHER.BMP")), "other.bmp");
    EXPECT_EQ(list.FindEntry("missing.jpg"), -1);
}

// The owner draws each 13-pixel row; the list shows exactly what it drew.
TEST_F(FileListBoxExTest, RowsAreDrawnByTheOwner) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Add(name);
    list.resize(120, 60);
    list.show();
    list.SetFolder(folder.Path());
    list.SetItemIndex(1);

    // Sized before the drawing starts, because the callback stores by index, and at() throws for a
    // row beyond the three.
    std::vector<QRect> rects(3);
    list.OnDrawItem = [&](TFileListBoxEx& control, QPainter& canvas, int index, const QRect& rect,
                          OwnerDrawState state) {
        EXPECT_EQ(&control, &list);
        rects.at(static_cast<std::size_t>(index)) = rect;
        canvas.fillRect(rect, state.selected ? Qt::red : Qt::blue);
    };
    // grab() paints the viewport at once, so the callback has run by the time it returns and the
    // rectangles are filled in.
    const QImage shown = list.viewport()->grab().toImage();

    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rects[static_cast<std::size_t>(row)].height(), TFileListBoxEx::RowHeight);
        EXPECT_EQ(rects[static_cast<std::size_t>(row)].top(), row * TFileListBoxEx::RowHeight);
        const QColor expected = row == 1 ? QColor(Qt::red) : QColor(Qt::blue);
        // Six pixels below its top is the middle of a 13-pixel row: y is 6, 19 and 32 for the
        // three rows.
        EXPECT_EQ(shown.pixelColor(40, row * TFileListBoxEx::RowHeight + 6), expected);
    }
}

TEST_F(FileListBoxExTest, FocusMovingInAndOutRaisesEnterAndExit) {
    QWidget window;
    // The layout belongs to the window and makes the window the parent of the widgets added to it,
    // so all of them are deleted with it.
    auto* layout = new QVBoxLayout(&window);
    auto* picturesList = new TFileListBoxEx;
    auto* other = new QLineEdit;
    layout->addWidget(picturesList);
    layout->addWidget(other);
    window.show();
    // Focus events reach only widgets of the active window; without this step setFocus() would
    // raise neither signal.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Moves the focus away from the list before the spies exist, so that focus gained when the
    // window was shown is not counted.
    other->setFocus(Qt::TabFocusReason);
    QSignalSpy enters(picturesList, &TFileListBoxEx::Enter);
    QSignalSpy exits(picturesList, &TFileListBoxEx::Exit);

    picturesList->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(exits.count(), 0);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(exits.count(), 1);
}

}  // namespace
