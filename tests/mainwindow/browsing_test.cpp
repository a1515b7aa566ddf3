// The folder tree and the picture list on the real window with a fake environment, offscreen:
// the folder change, handlers held while a folder is read, refresh, previous/next, opening a
// picture, the favourite's early stop, folders that cannot be read, the user's selection and the
// selected row's colours.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <vector>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/render/render.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "platform/file_permissions_bind.h"

namespace {

namespace fs = std::filesystem;
using imaging::Rgb;

// The three channels differ, so a preview with red and blue exchanged would not pass as this
// colour.
constexpr Rgb kDesktop{0x20, 0x40, 0x60};

// The names in the order of the rows, so that one comparison checks the choice of files and their
// sorting.
QStringList Entries(const components::TFileListBoxEx& list) {
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i) entries << list.Entry(i);
    return entries;
}

class BrowsingTest : public testsupport::FormFixture {
protected:
    // Set before a test creates the window, so that the window finds this colour from the start.
    BrowsingTest() { desktop.SetDesktopColour(kDesktop); }

    // A picture whose size names it in the label: width = 10 x its number.
    std::string Picture(const std::string& folderPath, const std::string& name, int number) {
        // The path is joined without a separator, so folderPath must end in a slash, as the
        // results of Subfolder() do.
        const std::string path = folderPath + name;
        // Number 3 gives 30 × 10 pixels. The red value wraps above 6 (7 × 40 = 280 becomes 24),
        // which does no harm because the tests tell the pictures apart by width.
        WriteBmp(path, 10 * number, 10, Rgb{static_cast<std::uint8_t>(number * 40), 0, 0});
        return path;
    }

    std::string Subfolder(const std::string& name) {
        const std::string path = PictureFolder() + name + "/";
        fs::create_directories(path);
        return path;
    }

    // The window started on a folder of three pictures a, b, c (10, 20 and 30 pixels wide).
    mainwindow::TWallPaperForm& StartOnThreePictures() {
        // Number 1 is a.bmp, so the picture in row i is 10 × (i + 1) pixels wide; the expected
        // labels below rest on this.
        for (int i = 1; i <= 3; ++i)
            Picture(PictureFolder(), std::string(1, static_cast<char>('a' + i - 1)) + ".bmp", i);
        auto& form = CreateForm();
        // The folder change runs within SetPath(), so on return the list is filled and the first
        // picture is previewed.
        form.ShellTreeView1->SetPath(PictureFolder());
        return form;
    }

    components::TFileListBoxEx& List() { return *Form().FileListBoxEx1; }
    std::string Label() { return Form().LbFileSource->text().toStdString(); }
    bool PreviewIsDesktopColour() {
        const QImage& shown = Form().Image1->Picture();
        // A preview without a picture has another size and gives false here, before an image is
        // built to compare with.
        if (shown.size() != QSize(imaging::kPreviewWidth, imaging::kPreviewHeight)) return false;
        const QImage expected = [&] {
            // The expected image takes the format of the shown one, because images of different
            // formats do not compare as equal.
            QImage image(shown.size(), shown.format());
            image.fill(QColor(kDesktop.red, kDesktop.green, kDesktop.blue));
            return image;
        }();
        return shown == expected;
    }
};

// The folder also holds a text file, a hidden picture and a subfolder named like a picture, none
// of which may be listed. Sorting ignores case: by character code, C.BMP and D.JPG would come
// before a.jpeg.
TEST_F(BrowsingTest, AFolderChangeListsItsPicturesAndPreviewsTheFirst) {
    const std::string pictures = Subfolder("mixed");
    Picture(pictures, "b.JPG.bmp", 2);
    Picture(pictures, "C.BMP", 3);
    WriteJpeg(pictures + "a.jpeg", 40, 10, Rgb{0, 0, 200});
    WriteJpeg(pictures + "D.JPG", 50, 10, Rgb{0, 200, 0});
    std::ofstream(pictures + "notes.txt") << "text";
    std::ofstream(pictures + ".hidden.bmp") << "hidden";
    fs::create_directories(pictures + "x.jpg");
    auto& form = CreateForm();
    // The log line and the index are set to old values first, so that the checks below see the
    // folder change reset them.
    form.Memo1->setPlainText("an old log line");
    form.WallIndex = 5;

    form.ShellTreeView1->SetPath(pictures);

    EXPECT_EQ(Entries(List()), (QStringList{"a.jpeg", "b.JPG.bmp", "C.BMP", "D.JPG"}));
    EXPECT_EQ(List().ItemIndex(), 0);
    EXPECT_EQ(form.SelectedPath(), pictures + "a.jpeg");
    EXPECT_EQ(Label(), "サイズ 40 × 10");
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(form.WallIndex, 0);
    EXPECT_EQ(messages.Count(), 0);
}

// A folder that takes long to read lets the window's events run; a handler that arrives
// meanwhile is held until the whole folder change is done (the first picture selected and
// previewed), then runs once.
TEST_F(BrowsingTest, AHandlerArrivingWhileAFolderIsReadRunsAfterTheFolderChange) {
    const std::string pictures = Subfolder("slow");
    Picture(pictures, "b.bmp", 2);
    Picture(pictures, "a.bmp", 1);
    auto& form = CreateForm();
    List().SetEventLoopAfter(std::chrono::milliseconds(0));  // every reading waits in the event loop
    bool arrivedWhileReading = false;
    std::vector<std::string> seenByHandler;
    int runs = 0;
    // The queued call waits for the event loop, which first turns inside SetPath() while the
    // folder is read. That is how the handler arrives in the middle of the change.
    QMetaObject::invokeMethod(
        &form,
        [&] {
            arrivedWhileReading = List().Reading();
            form.Guarded([&] {
                ++runs;
                seenByHandler = {form.SelectedPath(), Label()};
            });
        },
        Qt::QueuedConnection);

    form.ShellTreeView1->SetPath(pictures);
    EXPECT_TRUE(arrivedWhileReading);
    // The guarded part is still waiting when SetPath() returns; the processEvents() below lets it
    // run.
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // The handler saw a.bmp, although b.bmp was written first, together with its label: selection
    // and preview were both complete before it ran.
    EXPECT_EQ(seenByHandler, (std::vector<std::string>{pictures + "a.bmp", "サイズ 10 × 10"}));
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(BrowsingTest, ASidewaysPhotoIsListedAndLabelledTheRightWayUp) {
    // The list's file mask and the formats the imaging library reads are kept in two places and
    // must stay the same.
    EXPECT_EQ(std::string(components::TFileListBoxEx::PictureMask), imaging::ReadableMask());
    const std::string pictures = Subfolder("phone");
    WriteJpeg(pictures + "plain.jpg", 40, 10, Rgb{0, 0, 200});
    // The same photo with an EXIF segment saying "turn a quarter clockwise" (orientation 6).
    std::ifstream in(pictures + "plain.jpg", std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The literal is split after \x22 because the hex escape would otherwise take in the E of
    // "Exif" as another digit.
    const std::string exif(
        "\xFF\xE1\x00\x22"
        "Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0",
        36);
    // The segment goes in right after the first two bytes, the JPEG start marker, ahead of all
    // other segments.
    std::ofstream(pictures + "photo.JPG", std::ios::binary) << jpeg.substr(0, 2) + exif + jpeg.substr(2);
    auto& form = CreateForm();

    form.ShellTreeView1->SetPath(pictures);  // previews the first entry

    EXPECT_EQ(Entries(List()), (QStringList{"photo.JPG", "plain.jpg"}));
    // The stored picture is 40 × 10; the quarter turn exchanges the sides. "photo.JPG" sorts
    // before "plain.jpg", so it is the one previewed.
    EXPECT_EQ(Label(), "サイズ 10 × 40");
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(BrowsingTest, AFolderWithoutPicturesShowsTheDesktopColourAndNone) {
    // Starting on a folder with pictures makes sure there is a selection, a preview and a label to
    // be cleared.
    auto& form = StartOnThreePictures();
    const std::string empty = Subfolder("empty");
    std::ofstream(empty + "readme.txt") << "no pictures here";
    form.Memo1->setPlainText("an old log line");
    form.WallIndex = 2;

    form.ShellTreeView1->SetPath(empty);

    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(PreviewIsDesktopColour());
    EXPECT_EQ(Label(), "なし");
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(form.WallIndex, 0);
    EXPECT_EQ(form.SelectedPath(), "");
}

TEST_F(BrowsingTest, RefreshRereadsTheFolderAndSelectsTheFirstPicture) {
    auto& form = StartOnThreePictures();
    form.FileListBoxEx1->SetItemIndex(2);
    // "0.bmp" sorts before the others and is 70 pixels wide, so both the list and the label show
    // whether the folder was read again.
    Picture(PictureFolder(), "0.bmp", 7);

    form.pmnReFaileRead->trigger();

    EXPECT_EQ(Entries(List()), (QStringList{"0.bmp", "a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(List().ItemIndex(), 0);
    EXPECT_EQ(Label(), "サイズ 70 × 10");
}

// Unlike a change to a folder without pictures, a refresh that finds none leaves the preview
// without any picture instead of the desktop colour, and keeps the log and WallIndex.
TEST_F(BrowsingTest, RefreshAfterAllPicturesWereDeletedShowsNoPicture) {
    auto& form = StartOnThreePictures();
    form.Memo1->setPlainText("kept");
    form.WallIndex = 1;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) fs::remove(PictureFolder() + name);

    form.pmnReFaileRead->trigger();

    EXPECT_EQ(List().Count(), 0);
    EXPECT_FALSE(form.Image1->HasPicture());
    EXPECT_EQ(Label(), "なし");
    EXPECT_EQ(form.WallIndex, 1);
    EXPECT_EQ(form.Memo1->toPlainText(), "kept");
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(BrowsingTest, PreviousAndNextWrapAround) {
    auto& form = StartOnThreePictures();
    struct Step {
        const char* name;
        int from;
        bool next;
        int selected;
        const char* label;
    };
    // With three rows, next from row 2 goes to 0 and previous from row 0 goes to 2. From -1, next
    // goes to the first row.
    for (const Step& step : {Step{"next from the first", 0, true, 1, "サイズ 20 × 10"},
                             Step{"next from the last", 2, true, 0, "サイズ 10 × 10"},
                             Step{"previous from the first", 0, false, 2, "サイズ 30 × 10"},
                             Step{"previous from the middle", 1, false, 0, "サイズ 10 × 10"},
                             Step{"next with nothing selected", -1, true, 0, "サイズ 10 × 10"}}) {
        SCOPED_TRACE(step.name);
        // Two neighbouring steps end on the same label, "サイズ 10 × 10", so without this text a
        // click that previewed nothing could pass.
        form.LbFileSource->setText("before");
        List().SetItemIndex(step.from);
        (step.next ? form.sbAfter : form.sbBefore)->click();
        EXPECT_EQ(List().ItemIndex(), step.selected);
        EXPECT_EQ(Label(), step.label);
    }

    // Previous with nothing selected selects nothing, and the preview stays as it was.
    form.LbFileSource->setText("before");
    List().SetItemIndex(-1);
    form.sbBefore->click();
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(Label(), "before");
    EXPECT_EQ(messages.Count(), 0);
}

// A single picture is its own neighbour: both buttons keep row 0 and preview it again. In an empty
// list they do nothing.
TEST_F(BrowsingTest, PreviousAndNextWithOneOrNoPicture) {
    Picture(Subfolder("one"), "only.bmp", 4);
    auto& form = CreateForm();
    form.ShellTreeView1->SetPath(PictureFolder() + "one");
    for (auto* button : {form.sbAfter, form.sbBefore}) {
        form.LbFileSource->setText("before");
        button->click();
        EXPECT_EQ(List().ItemIndex(), 0);
        EXPECT_EQ(Label(), "サイズ 40 × 10");  // previewed again
    }

    form.ShellTreeView1->SetPath(Subfolder("none"));
    // Set after the folder change, which writes the label itself, so that only the buttons could
    // alter it now.
    form.LbFileSource->setText("before");
    form.sbAfter->click();
    form.sbBefore->click();
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(Label(), "before");
}

TEST_F(BrowsingTest, DoubleClickOpensTheSelectedPictureWithItsProgram) {
    auto& form = StartOnThreePictures();
    // The window must be shown for the row to have a place that the mouse event can hit.
    form.show();
    List().SetItemIndex(1);
    const QRect row = List().visualRect(List().model()->index(1, 0));
    // visualRect() counts from the viewport's corner, so the event goes to the viewport and not to
    // the list itself.
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(openedWithShell, std::vector<std::string>{PictureFolder() + "b.bmp"});

    List().SetItemIndex(-1);
    // The handler is called directly because a real double click on a row would select it first.
    // The count stays at 1: nothing more is opened.
    form.FileListBoxEx1DblClick();
    EXPECT_EQ(openedWithShell.size(), 1u);
}

TEST_F(BrowsingTest, OpeningAFavouriteStopsTheFolderChangeAfterTheList) {
    auto& form = StartOnThreePictures();
    const std::string other = Subfolder("other");
    Picture(other, "z.bmp", 9);
    form.Memo1->setPlainText("kept");
    form.WallIndex = 2;
    const std::string labelBefore = Label();

    // The flag must be set while SetPath() runs, since the folder change happens inside that call,
    // and it is cleared at once so that later changes run in full. With it the new names are
    // listed, but nothing is selected and the log, WallIndex and label stay.
    form.FromFavourite = true;
    form.ShellTreeView1->SetPath(other);
    form.FromFavourite = false;

    EXPECT_EQ(Entries(List()), QStringList{"z.bmp"});
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(form.Memo1->toPlainText(), "kept");
    EXPECT_EQ(form.WallIndex, 2);
    EXPECT_EQ(Label(), labelBefore);
}

// A listed folder that vanished: the error names it, and the list and the preview stay.
TEST_F(BrowsingTest, AFolderThatCannotBeReadIsReportedAndChangesNothing) {
    const std::string gone = Subfolder("gone");
    Picture(gone, "g.bmp", 5);
    auto& form = CreateForm();
    form.ShellTreeView1->SetPath(gone);
    // QImage shares its data and copies on writing, so this keeps the old preview even if the
    // window changes its own.
    const QImage previewBefore = form.Image1->Picture();
    fs::remove_all(gone);

    form.pmnReFaileRead->trigger();

    ASSERT_EQ(messages.Count(), 1);
    // Only the folder's path is looked for, so the wording around it may change.
    EXPECT_NE(messages.Last().text.find(PictureFolder() + "gone"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(Entries(List()), QStringList{"g.bmp"});
    EXPECT_EQ(List().ItemIndex(), 0);
    EXPECT_EQ(Label(), "サイズ 50 × 10");
    EXPECT_EQ(form.Image1->Picture(), previewBefore);
}

// The user picks, in the tree, a folder that can no longer be read (it vanished after the tree
// showed it): reported, and the list keeps the folder it had.
TEST_F(BrowsingTest, ChoosingAFolderThatCannotBeReadKeepsTheList) {
    auto& form = StartOnThreePictures();
    const std::string gone = Subfolder("gone");
    auto* model = qobject_cast<QFileSystemModel*>(form.ShellTreeView1->model());
    ASSERT_NE(model, nullptr);
    // The node has to be fetched while the folder exists. No events run between here and the
    // choice below, so the model has not yet heard of the removal and still holds the node.
    const QModelIndex goneNode = model->index(QString::fromStdString(PictureFolder() + "gone"));
    ASSERT_TRUE(goneNode.isValid());
    fs::remove_all(gone);
    messages.Clear();

    form.ShellTreeView1->setCurrentIndex(goneNode);  // as a click in the tree does

    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find(PictureFolder() + "gone"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(Entries(List()), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    // Folder() gives the path without the final slash that PictureFolder() has, hence the cut by
    // one character.
    EXPECT_EQ(List().Folder(), PictureFolder().substr(0, PictureFolder().size() - 1));
    EXPECT_EQ(Label(), "サイズ 10 × 10");
}

// The same with a folder whose permissions forbid reading, opened by program: reported, and the
// tree goes back to the folder that the list shows.
TEST_F(BrowsingTest, AFolderWithoutReadPermissionIsReported) {
    auto& form = StartOnThreePictures();
    const std::string shown = form.ShellTreeView1->Path();
    const std::string locked = Subfolder("locked");
    fs::permissions(locked, fs::perms::none);
    messages.Clear();
    bool opened = true;
    {
        // The bind covers just the opening: it is gone again before the permissions are given
        // back.
        platformtest::FilePermissionsBind bind;
        ASSERT_TRUE(bind.Ok());
        opened = form.OpenFolder(locked);
    }
    // Given back before the checks, so that one of them failing does not leave a folder behind
    // that cannot be read or removed.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find("locked"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(Entries(List()), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(form.ShellTreeView1->Path(), shown);
}

TEST_F(BrowsingTest, TheUsersSelectionWithTheKeyboardPreviewsIt) {
    auto& form = StartOnThreePictures();
    form.show();
    // Key presses reach the list as a user's would only when it has the focus, and a widget gets
    // that only in the active window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(List().ItemIndex(), 1);
    EXPECT_EQ(Label(), "サイズ 20 × 10");
    // End goes to the last row, c.bmp, 30 pixels wide.
    QTest::keyClick(&List(), Qt::Key_End);
    EXPECT_EQ(Label(), "サイズ 30 × 10");
}

// The selected row: highlight and white while the list has the focus, silver and black when it
// lost it; the name drawn 6 pixels from the left, no icon.
TEST_F(BrowsingTest, TheSelectedRowChangesColourWithTheFocus) {
    auto& form = StartOnThreePictures();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QColor highlight = List().palette().color(QPalette::Active, QPalette::Highlight);
    const QRect row = List().visualRect(List().model()->index(0, 0));
    // Draws the list and gives back the colours of the five pixels left of the name, at half the
    // row's height, and the first colour further right that differs from them. The margin is a set
    // so that a stray pixel, such as part of an icon, shows as a second colour.
    const auto rowColours = [&] {
        const QImage shown = List().viewport()->grab().toImage();
        std::set<QRgb> colours;
        for (int x = row.left() + 1; x < row.left() + 6; ++x)
            colours.insert(shown.pixel(x, row.center().y()));
        // An invalid colour means that nothing was found yet; the first differing pixel makes it
        // valid, which ends both loops.
        QColor text;
        for (int x = row.left() + 6; x < row.right() - 1 && !text.isValid(); ++x) {
            for (int y = row.top() + 1; y < row.bottom() && !text.isValid(); ++y) {
                if (shown.pixelColor(x, y) != QColor(*colours.begin())) text = shown.pixelColor(x, y);
            }
        }
        return std::make_pair(colours, text);
    };

    // The list takes the focus first, so that moving to the tree really is a loss of focus and the
    // colours are switched by it.
    List().setFocus();
    form.ShellTreeView1->setFocus();  // the list loses the focus
    EXPECT_EQ(form.SelBrushColor, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(form.SelFontColor, QColor(Qt::black));
    auto [margin, text] = rowColours();
    EXPECT_EQ(margin, std::set<QRgb>{QColor(0xC0, 0xC0, 0xC0).rgb()}) << "the left margin is not silver";
    ASSERT_TRUE(text.isValid()) << "no name drawn";
    // Smoothed letters have shades between black and silver, and the first one met may be any of
    // them. So only "darker than silver" (lightness 192) is asked, not black.
    EXPECT_LT(text.lightness(), 0xC0) << "the name is not darker than silver";

    List().setFocus();
    EXPECT_EQ(form.SelBrushColor, highlight);
    EXPECT_EQ(form.SelFontColor, QColor(Qt::white));
    std::tie(margin, text) = rowColours();
    EXPECT_EQ(margin, std::set<QRgb>{highlight.rgb()});
}

}  // namespace
