// LoadSettings and SaveSettings through the window: defaults, clamping, the -1 markers, the
// favourites keys and the keys that a save leaves alone.

#include <sys/inotify.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "form_fixture.h"
#include "mainwindow/radio_group.h"

namespace {

// The section and key lines of an INI text, in order, without blank lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline removes only the newline; a carriage return would stay at the end of its line and a
    // line holding nothing else would not count as blank.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Reads the shown texts in list order and keeps empty entries. A path that is no valid UTF-8
// cannot be compared this way, because its text no longer has the original bytes; FavouriteBytes
// is for those.
std::vector<std::string> Favourites(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
    return items;
}

// The paths of the favourites by their own bytes: an entry's data when it carries them, else its text.
std::vector<std::string> FavouriteBytes(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) {
        // An entry added with a text alone has no item data, which arrives here as an empty array
        // and selects the text.
        const QByteArray bytes = box.itemData(i).toByteArray();
        items.push_back(bytes.isEmpty() ? box.itemText(i).toStdString() : bytes.toStdString());
    }
    return items;
}

// Stores the path twice: as the shown text, where bytes that are no UTF-8 get replaced in the
// conversion, and as raw bytes in the item data, which FavouriteBytes prefers.
void AddFavourite(QComboBox& box, const std::string& path) {
    box.addItem(QString::fromStdString(path), QByteArray::fromStdString(path));
}

// The bytes of a UTF-16 text, as an editor saves it.
std::string Utf16LittleEndian(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        // The low byte goes first: U+82B1 becomes B1 82, and a leading U+FEFF becomes the mark FF
        // FE.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Adds nothing to the fixture; it gives these tests their own suite name and LoadSettingsTest a
// base.
class SettingsTest : public testsupport::FormFixture {};

TEST_F(SettingsTest, FirstStartTakesTheDefaultsAndTheFirstSaveWritesEveryKeyInOrder) {
    auto& form = CreateForm();
    EXPECT_EQ(form.geometry().topLeft(), QPoint(72, 42));
    EXPECT_EQ(form.rgAutoChange->ItemIndex(), 0);
    EXPECT_EQ(form.SpnEdMin->value(), 1);
    EXPECT_EQ(form.SpnEdSec->value(), 30);
    EXPECT_FALSE(form.ckRandomShow->isChecked());
    EXPECT_FALSE(form.ckImageSize->isChecked());
    EXPECT_FALSE(form.ckStartImage->isChecked());
    EXPECT_FALSE(form.ckBlank->isChecked());
    EXPECT_FALSE(form.FbmpSize);
    // The default background path is kept as text although no picture was loaded from it, and that
    // gives no message.
    EXPECT_EQ(form.BackBmpFile, "C:\\WINDOWS\\花見.bmp");
    EXPECT_TRUE(form.BackBitmap.Empty());
    EXPECT_EQ(form.ComboBox1->count(), 0);
    EXPECT_EQ(form.ComboBox1->currentText().toStdString(), "");
    EXPECT_EQ(form.WallFileName, "");
    EXPECT_TRUE(messages.messages.empty());

    form.SaveSettings();
    // The whole list is compared, so a new key, a lost one or a changed order fails here. Dir and
    // FName are absent because WallFileName is still empty.
    EXPECT_EQ(Lines(ReadSettings()),
              (std::vector<std::string>{"[Form]", "Left=72", "Top=42", "[Option]", "Minute=1", "Second=30",
                                        "Auto=0", "Random=0", "bmpSize=0", "StartFlag=0", "BackBmpFlag=0",
                                        "[File]", "Count=0", "BackBmp=C:\\WINDOWS\\花見.bmp", "[Monitors]",
                                        "Arrangement=0", "PortraitToPortrait=1"}));
}

// One settings text with the values the window must show after starting on it. Keys the text
// leaves out are expected at their defaults, so a case also proves that one bad key does not
// disturb the others.
struct LoadCase {
    const char* name;
    const char* settings;
    QPoint position;
    int minute;
    int second;
    int mode;
    bool random;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// Joins the window fixture with the parameter, so each case runs as a test of its own with a fresh
// fixture.
class LoadSettingsTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, ValuesReachTheControlsInTheirRanges) {
    const LoadCase& c = GetParam();
    // The file has to exist before CreateForm, because the window takes its values from it while
    // starting.
    WriteSettings(c.settings);
    auto& form = CreateForm();
    EXPECT_EQ(form.geometry().topLeft(), c.position);
    EXPECT_EQ(form.SpnEdMin->value(), c.minute);
    EXPECT_EQ(form.SpnEdSec->value(), c.second);
    EXPECT_EQ(form.rgAutoChange->ItemIndex(), c.mode);
    EXPECT_EQ(form.ckRandomShow->isChecked(), c.random);
}

// A stored -1 means a missing value and gives the default, while other numbers are clamped to the
// control's range. So Minute=-5 gives 0 but Minute=-1 gives 1, and Auto=-3 gives -1 but Auto=-1
// gives 0. Text that is no whole number, such as 1.5, also gives the default. Left and Top are not
// clamped. The lambda turns the case names into test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LoadSettingsTest,
    ::testing::Values(
        LoadCase{"Saved",
                 "[Form]\nLeft=5\nTop=6\n[Option]\nMinute=7\nSecond=8\nAuto=1\nRandom=1\n",
                 {5, 6},
                 7,
                 8,
                 1,
                 true},
        LoadCase{"MinusOneIsAMissingPosition", "[Form]\nLeft=-1\nTop=300\n", {72, 300}, 1, 30, 0, false},
        LoadCase{"OffScreenPositionIsKept", "[Form]\nLeft=-5000\nTop=9000\n", {-5000, 9000}, 1, 30, 0, false},
        LoadCase{"MinutesAboveTheRange", "[Option]\nMinute=500\nSecond=75\n", {72, 42}, 120, 60, 0, false},
        LoadCase{"MinutesBelowTheRange", "[Option]\nMinute=-5\nSecond=-2\n", {72, 42}, 0, 0, 0, false},
        LoadCase{"MinusOneIntervalGivesTheDefaults",
                 "[Option]\nMinute=-1\nSecond=-1\n",
                 {72, 42},
                 1,
                 30,
                 0,
                 false},
        LoadCase{"HexadecimalMinutes", "[Option]\nMinute=0x10\nSecond=0X0a\n", {72, 42}, 16, 10, 0, false},
        LoadCase{"DamagedValuesGiveTheDefaults",
                 "[Option]\nMinute=abc\nSecond=1.5\nAuto=x\nRandom=yes\n",
                 {72, 42},
                 1,
                 30,
                 0,
                 false},
        LoadCase{"ModeAboveTheRange", "[Option]\nAuto=5\n", {72, 42}, 1, 30, 1, false},
        LoadCase{"ModeBelowTheRange", "[Option]\nAuto=-3\n", {72, 42}, 1, 30, -1, false},
        LoadCase{"MinusOneModeIsMissing", "[Option]\nAuto=-1\n", {72, 42}, 1, 30, 0, false},
        LoadCase{"AnyNonZeroIsTrue", "[Option]\nRandom=2\n", {72, 42}, 1, 30, 0, true},
        LoadCase{"NamesMatchWithoutCase", "[OPTION]\nminute=9\nRANDOM=1\n", {72, 42}, 9, 30, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, OptionsReachTheirCheckBoxesAndFbmpSize) {
    WriteSettings("[Option]\nbmpSize=1\nStartFlag=1\nBackBmpFlag=1\n");
    auto& form = CreateForm();
    // bmpSize has two holders, this flag and the check box; both must follow the file.
    EXPECT_TRUE(form.FbmpSize);
    EXPECT_TRUE(form.ckImageSize->isChecked());
    EXPECT_TRUE(form.ckStartImage->isChecked());
    EXPECT_TRUE(form.ckBlank->isChecked());
}

TEST_F(SettingsTest, FavouritesCountReadsEveryKeyUpToIt) {
    // Count is an exclusive upper limit for the key numbers and not the number of entries: Count=9
    // with the keys 0, 2 and 7 gives three favourites, and Count=1 leaves out the key 1.
    const struct {
        const char* name;
        const char* file;
        std::vector<std::string> items;
    } cases[] = {
        // Only what the file holds: a missing key is no entry, an empty one is.
        {"MissingKeysGiveNoEntries", "[File]\nCount=3\n0=/p/a.jpg\n", {"/p/a.jpg"}},
        {"GapsAreClosedInTheOrderOfTheNumbers",
         "[File]\nCount=9\n7=/p/c.jpg\n0=/p/a.jpg\n2=\n",
         {"/p/a.jpg", "", "/p/c.jpg"}},
        {"OnlyPlainNumbersAreFavourites",
         "[File]\nCount=3\n00=/p/x.jpg\n+1=/p/y.jpg\n1=/p/b.jpg\n",
         {"/p/b.jpg"}},
        {"KeysAboveCountAreIgnored", "[File]\nCount=1\n0=/p/a.jpg\n1=/p/b.jpg\n", {"/p/a.jpg"}},
        {"ZeroCount", "[File]\nCount=0\n0=/p/a.jpg\n", {}},
        {"NegativeCount", "[File]\nCount=-2\n0=/p/a.jpg\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.file);
        auto& form = CreateForm();
        EXPECT_EQ(Favourites(*form.ComboBox1), c.items);
        // The first favourite becomes the current text, and an empty list leaves that text empty.
        EXPECT_EQ(form.ComboBox1->currentText().toStdString(), c.items.empty() ? "" : c.items[0]);
        // The next case needs a new window, since the settings are read at its start.
        DestroyForm();
    }
}

TEST_F(SettingsTest, AShorterListLeavesTheOldKeysWhichTheNextStartIgnores) {
    WriteSettings("[File]\nCount=5\n0=/p/0.jpg\n1=/p/1.jpg\n2=/p/2.jpg\n3=/p/3.jpg\n4=/p/4.jpg\n");
    auto& form = CreateForm();
    // Each removal moves the later entries up, so removing row 2 three times takes out entries 2,
    // 3 and 4 and leaves 0 and 1.
    for (int i = 0; i < 3; ++i) form.ComboBox1->removeItem(2);
    form.SaveSettings();

    const std::string saved = ReadSettings();
    EXPECT_NE(saved.find("Count=2\n"), std::string::npos);
    // The save writes the keys 0 and 1 and Count=2 but does not delete the keys 2 to 4. Only the
    // lower Count keeps them from coming back at the next start.
    EXPECT_NE(saved.find("4=/p/4.jpg\n"), std::string::npos);
    DestroyForm();

    auto& restarted = CreateForm();
    EXPECT_EQ(Favourites(*restarted.ComboBox1), (std::vector<std::string>{"/p/0.jpg", "/p/1.jpg"}));
}

TEST_F(SettingsTest, DirAndFNameAreWrittenOnlyForAnAppliedPicture) {
    auto& form = CreateForm();
    form.SaveSettings();
    // No picture has been applied yet, so the keys must be missing altogether and not present with
    // an empty value.
    EXPECT_EQ(ReadSettings().find("Dir="), std::string::npos);
    EXPECT_EQ(ReadSettings().find("FName="), std::string::npos);

    form.WallFileName = "/pictures/夏/海.jpg";
    form.SaveSettings();
    // Dir is taken from WallFileName up to and including its last slash. Searching for both lines
    // in one piece also checks that they stand next to each other.
    EXPECT_NE(ReadSettings().find("Dir=/pictures/夏/\nFName=/pictures/夏/海.jpg\n"), std::string::npos);

    // An empty source leaves the old values as they are.
    form.WallFileName.clear();
    form.BackBmpFile.clear();
    form.SaveSettings();
    EXPECT_NE(ReadSettings().find("Dir=/pictures/夏/\nFName=/pictures/夏/海.jpg\n"), std::string::npos);
    // This value came from the first save, which wrote the default path; clearing BackBmpFile must
    // not blank it.
    EXPECT_NE(ReadSettings().find("BackBmp=C:\\WINDOWS\\花見.bmp"), std::string::npos);
}

TEST_F(SettingsTest, AnExistingBackgroundIsLoadedAndAMissingOneKeepsItsPath) {
    const std::string background = WriteBmp(PictureFolder() + "back.bmp", 3, 2, {1, 2, 3});
    WriteSettings("[File]\nBackBmp=" + background + "\nFName=/gone/x.jpg\n");
    auto& form = CreateForm();
    EXPECT_EQ(form.BackBmpFile, background);
    EXPECT_EQ(form.BackBitmap.Width(), 3);
    EXPECT_EQ(form.BackBitmap.Pixel(0, 0), (imaging::Rgb{1, 2, 3}));
    // The folder of the loaded background, with its slash. The second start below finds no file
    // and leaves the folder empty.
    EXPECT_EQ(form.BackDialogFolder, PictureFolder());
    EXPECT_EQ(form.WallFileName, "/gone/x.jpg");
    DestroyForm();

    WriteSettings("[File]\nBackBmp=/gone/back.bmp\n");
    auto& again = CreateForm();
    EXPECT_EQ(again.BackBmpFile, "/gone/back.bmp");
    EXPECT_TRUE(again.BackBitmap.Empty());
    EXPECT_EQ(again.BackDialogFolder, "");
    // A missing background is passed over without a message; a damaged one is reported, as the
    // first case of HostileFilesAndNamesLoseNothingAndBlockNoSave shows.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SettingsTest, ASavedFileIsReadBackAsItWasSaved) {
    auto& form = CreateForm();
    // Moves the window and keeps its size, since the position is the only part of the geometry
    // that is saved.
    form.setGeometry(QRect(QPoint(100, 200), form.size()));
    form.SpnEdMin->setValue(12);
    form.SpnEdSec->setValue(34);
    form.rgAutoChange->SetItemIndex(1);
    form.ckRandomShow->setChecked(true);
    form.ckImageSize->setChecked(true);
    form.ckStartImage->setChecked(true);
    form.ComboBox1->addItem(QStringLiteral("/p/お気に入り.jpg"));
    // An empty favourite is a real entry and has to survive the round trip as a key without a
    // value.
    form.ComboBox1->addItem(QString());
    form.WallFileName = "/p/a.bmp";
    form.SaveSettings();
    DestroyForm();

    auto& restarted = CreateForm();
    EXPECT_EQ(restarted.geometry().topLeft(), QPoint(100, 200));
    EXPECT_EQ(restarted.SpnEdMin->value(), 12);
    EXPECT_EQ(restarted.SpnEdSec->value(), 34);
    EXPECT_EQ(restarted.rgAutoChange->ItemIndex(), 1);
    EXPECT_TRUE(restarted.ckRandomShow->isChecked());
    EXPECT_TRUE(restarted.FbmpSize);
    EXPECT_TRUE(restarted.ckStartImage->isChecked());
    EXPECT_EQ(Favourites(*restarted.ComboBox1), (std::vector<std::string>{"/p/お気に入り.jpg", ""}));
    EXPECT_EQ(restarted.WallFileName, "/p/a.bmp");
}

// A save is one replacement of the whole file: one new file renamed over the old one, however many
// keys it writes, so a stop between two keys can never leave some old and some new values.
TEST_F(SettingsTest, ASaveReplacesTheFileOnceWithEveryKey) {
    auto& form = CreateForm();
    for (int i = 0; i < 5; ++i)
        form.ComboBox1->addItem(QString::fromStdString("/p/" + std::to_string(i) + ".jpg"));
    form.WallFileName = "/p/a.bmp";
    form.SaveSettings();  // the file exists with every key

    // Non-blocking, so the read loop below ends with -1 once the queue is empty and does not wait
    // for another event. The kernel queues an event during the file operation itself, so no delay
    // is needed after the save.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The folder is watched and not the file, because a rename puts a different file under the old
    // name and a watch on the old file would not follow it. Another file written or moved into
    // this folder between here and the reads would be counted too.
    ASSERT_GE(inotify_add_watch(watch, ProgramFolder().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    form.SpnEdMin->setValue(7);
    form.SaveSettings();

    int renames = 0;
    int writes = 0;
    // The bytes are read through inotify_event pointers, so the buffer needs that type's
    // alignment.
    alignas(inotify_event) char buffer[8192];
    for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_MOVED_TO) ++renames;
            if (event->mask & IN_CLOSE_WRITE) ++writes;
            // Records vary in length: a fixed header and then `len` bytes for the name with its
            // padding. Stepping by the header alone would land inside the name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    // One file closed after writing and one rename make up the whole save; saving key by key would
    // give higher counts.
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(writes, 1);
    EXPECT_NE(ReadSettings().find("Minute=7\n"), std::string::npos);
    EXPECT_NE(ReadSettings().find("4=/p/4.jpg\n"), std::string::npos);
}

// Settings files and names that once lost the user's settings or blocked every save. Each case
// starts with its file, does what the session did, saves, starts again and finds every value.
TEST_F(SettingsTest, HostileFilesAndNamesLoseNothingAndBlockNoSave) {
    using mainwindow::TWallPaperForm;
    // The prefix \"/p/\" and the suffix \".jpg\" take 7 characters, so the path is 3054 characters
    // long in total.
    const std::string longPath = "/p/" + std::string(3054 - 7, 'x') + ".jpg";
    // Count promises 100000 entries but only 10000 keys follow. The window must list the keys that
    // exist, and the save then writes Count=10000.
    std::string manyKeys = "[File]\nCount=100000\n";
    for (int i = 0; i < 10000; ++i) manyKeys += std::to_string(i) + "=/p/" + std::to_string(i) + ".jpg\n";
    // A case runs in the order of its fields: `file` gives the starting bytes, `change` acts on
    // the first window, `check` looks at the second one, and `stored` must occur in the file at
    // the end. An empty `file` means a start without a settings file.
    const struct {
        const char* name;
        std::function<std::string()> file;  // the settings file's bytes before the first start
        std::function<void(TWallPaperForm&)> change;
        std::function<void(TWallPaperForm&)> check;  // after the save and the next start
        std::string stored;                          // a piece of the saved file
    } cases[] = {
        {"damaged background",
         [&] {
             const std::string back = WriteBmp(PictureFolder() + "back.bmp", 40, 30, {9, 9, 9});
             // The cut leaves a file that exists but has too few bytes for 40 × 30 pixels, so this
             // takes the path of a failed load and not that of a missing file.
             std::filesystem::resize_file(back, 100);
             return "[Option]\nMinute=7\nRandom=1\nbmpSize=1\nBackBmpFlag=1\n[File]\nCount=2\n0=/p/a.jpg\n"
                    "1=/p/b.jpg\nFName=/p/a.jpg\nBackBmp=" +
                    back + "\n";
         },
         [](TWallPaperForm&) {},
         [&](TWallPaperForm& form) {
             EXPECT_EQ(form.SpnEdMin->value(), 7);
             EXPECT_TRUE(form.ckRandomShow->isChecked());
             EXPECT_TRUE(form.FbmpSize);
             EXPECT_TRUE(form.ckBlank->isChecked()) << "the user's choice stays";
             // The check box alone does not switch the filling on; without a loaded background it
             // stays off.
             EXPECT_FALSE(form.GapFillActive()) << "nothing to fill the gaps with";
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
             EXPECT_EQ(form.WallFileName, "/p/a.jpg");
             EXPECT_EQ(form.BackBmpFile, PictureFolder() + "back.bmp");
             // The messages are cleared once per case and the window starts twice, which makes two
             // reports.
             ASSERT_EQ(messages.Count(), 2) << "reported at each start";
             EXPECT_NE(messages.Last().text.find("back.bmp"), std::string::npos) << messages.Last().text;
         },
         "BackBmpFlag=1\n"},
        {"line break in a picture name", [] { return ""; },
         [](TWallPaperForm& form) {
             // Written as it is, the line break would end the value after \"/p/a\" and leave
             // \"b.jpg\" as a line of its own. The path is therefore stored as a file URL with %0A
             // and turned back on loading.
             form.WallFileName = "/p/a\nb.jpg";
             AddFavourite(*form.ComboBox1, "/p/c\r\nd.jpg");
             form.SpnEdMin->setValue(9);
         },
         [](TWallPaperForm& form) {
             EXPECT_EQ(form.WallFileName, "/p/a\nb.jpg");
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1), std::vector<std::string>{"/p/c\r\nd.jpg"});
             EXPECT_EQ(form.SpnEdMin->value(), 9);
         },
         "FName=file:///p/a%0Ab.jpg\n"},
        {"names that are no UTF-8", [] { return ""; },
         [](TWallPaperForm& form) {
             // A lone E9 byte is no valid UTF-8, so this path is percent-encoded as well. The
             // plain Japanese path added last shows that valid UTF-8 stays readable in the file.
             form.WallFileName = "/p/\xE9t\xE9.jpg";
             // E5 A4 is the start of a three-byte character that breaks off. AddFavourite keeps
             // the raw bytes beside the text, which could not give them back.
             AddFavourite(*form.ComboBox1, "/\xFF/\xE5\xA4.jpg");
             AddFavourite(*form.ComboBox1, "/写真/花.jpg");
         },
         [](TWallPaperForm& form) {
             EXPECT_EQ(form.WallFileName, "/p/\xE9t\xE9.jpg");
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1),
                       (std::vector<std::string>{"/\xFF/\xE5\xA4.jpg", "/写真/花.jpg"}));
         },
         "0=file:///%FF/%E5%A4.jpg\n1=/写真/花.jpg\n"},
        {"huge count", [&] { return manyKeys + "[Option]\nMinute=5\n"; }, [](TWallPaperForm&) {},
         [](TWallPaperForm& form) {
             // An assertion and not an expectation, because front() and back() below need a list
             // that is not empty.
             ASSERT_EQ(form.ComboBox1->count(), 10000) << "no empty entries beyond the keys";
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1).front(), "/p/0.jpg");
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1).back(), "/p/9999.jpg");
             EXPECT_EQ(form.SpnEdMin->value(), 5);
         },
         "Count=10000\n"},
        {"long value", [&] { return "[File]\nCount=1\n0=" + longPath + "\nFName=" + longPath + "\n"; },
         [](TWallPaperForm&) {},
         [&](TWallPaperForm& form) {
             EXPECT_EQ(form.WallFileName, longPath);
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1), std::vector<std::string>{longPath});
         },
         "FName=" + longPath + "\n"},
        {"UTF-16 file",
         [] {
             // Starts with the byte order mark and uses CR LF line ends. The expected piece at the
             // end of this case is UTF-16 with CR LF too, so a save must keep the file's encoding
             // and line ends.
             return Utf16LittleEndian(
                 u"\uFEFF[Option]\r\nMinute=8\r\n[File]\r\nCount=1\r\n0=/写真/花.jpg\r\n");
         },
         [](TWallPaperForm&) {},
         [](TWallPaperForm& form) {
             EXPECT_EQ(form.SpnEdMin->value(), 8);
             EXPECT_EQ(FavouriteBytes(*form.ComboBox1), std::vector<std::string>{"/写真/花.jpg"});
         },
         Utf16LittleEndian(u"\r\nMinute=8\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        // A save leaves keys it does not write, so a file from the case before would carry its
        // values into this one.
        std::filesystem::remove(SettingsFile());
        const std::string file = c.file();
        if (!file.empty()) WriteSettings(file);
        c.change(CreateForm());
        // Records a save that throws as a failure and still goes on to the restart and its checks.
        EXPECT_NO_THROW(Form().SaveSettings());
        DestroyForm();
        c.check(CreateForm());
        DestroyForm();
        // Only the first 400 bytes are printed on a failure, as the file with 10000 favourites
        // would flood the output.
        EXPECT_NE(ReadSettings().find(c.stored), std::string::npos) << ReadSettings().substr(0, 400);
    }
}

}  // namespace
