// The automatic change on the real window with a fake environment, offscreen: ticks in list and
// random order, the screen saver, the change log's lines, the interval rule and the mode's enabling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/radio_group.h"
#include "support/process_events.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute,
                                                int second, int millisecond = 0) {
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second, millisecond));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

class RotationTest : public testsupport::FormFixture {
protected:
    // The window on a folder of `count` pictures p0.bmp, p1.bmp, ...; picture i is 10 + i pixels
    // wide, so the preview's size label names the picture it shows.
    mainwindow::TWallPaperForm& StartOnPictures(int count) {
        fs::remove_all(PictureFolder());
        for (int i = 0; i < count; ++i) WriteBmp(Picture(i), 10 + i, 8, imaging::Rgb{40, 80, 120});
        auto& form = CreateForm();
        form.ShellTreeView1->SetPath(PictureFolder());
        return form;
    }

    std::string Picture(int i) { return PictureFolder() + "p" + std::to_string(i) + ".bmp"; }

    // A plain BMP applied without options goes to the desktop as it is: the shown path names it.
    std::string Shown() const { return desktop.ShownWallpaper().path; }
    int SetDeskWallpaperCalls() const {
        int calls = 0;
        for (const std::string& call : desktop.ChangeCalls())
            if (call.rfind("SetDeskWallpaper", 0) == 0) ++calls;
        return calls;
    }
    QStringList LogLines() { return Form().Memo1->toPlainText().split('\n', Qt::SkipEmptyParts); }
    std::string PreviewLabel() { return Form().LbFileSource->text().toStdString(); }
};

TEST_F(RotationTest, ListOrderAppliesFromThePositionToTheEndAndThenFromTheFirst) {
    auto& form = StartOnPictures(4);
    form.WallIndex = 2;
    const int expected[] = {2, 3, 0, 1, 2};
    for (int picture : expected) {
        SCOPED_TRACE(picture);
        form.Timer1Timer();
        EXPECT_EQ(Shown(), Picture(picture));
        EXPECT_EQ(form.FileListBoxEx1->ItemIndex(), picture);
        EXPECT_EQ(PreviewLabel(), "サイズ " + std::to_string(10 + picture) + " × 8");
        EXPECT_EQ(form.WallIndex, (picture + 1) % 4);
        EXPECT_EQ(form.WallFileName, Picture(picture));
    }
    EXPECT_EQ(LogLines().size(), 5);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(RotationTest, TwoPicturesAlternateInBothOrders) {
    auto& form = StartOnPictures(2);
    for (bool randomOrder : {false, true}) {
        SCOPED_TRACE(randomOrder ? "random" : "list");
        form.ckRandomShow->setChecked(randomOrder);
        form.WallIndex = 0;
        form.Timer1Timer();
        const std::string first = Shown();
        form.Timer1Timer();
        const std::string second = Shown();
        form.Timer1Timer();
        EXPECT_NE(first, second);
        EXPECT_EQ(Shown(), first);
        EXPECT_TRUE(first == Picture(0) || first == Picture(1)) << first;
    }
}

TEST_F(RotationTest, ARandomTickDrawsAgainUntilThePictureDiffersFromTheLastOne) {
    auto& form = StartOnPictures(4);
    form.ckRandomShow->setChecked(true);
    clock.now = LocalTime(2024, 1, 2, 3, 4, 5, 678);
    form.WallIndex = 1;
    random.queued = {1, 1, 3};  // the picture applied last, twice, then another one
    form.Timer1Timer();
    EXPECT_EQ(Shown(), Picture(3));
    EXPECT_EQ(form.WallIndex, 3);
    // Seeded afresh from the time of day in milliseconds before each of the three draws.
    const std::uint32_t timeOfDay = ((3 * 60 + 4) * 60 + 5) * 1000 + 678;
    EXPECT_EQ(random.seeds, (std::vector<std::uint32_t>(3, timeOfDay)));
    EXPECT_EQ(random.ranges, (std::vector<int>(3, 4)));
}

TEST_F(RotationTest, RandomOrderNeverAppliesTheSamePictureTwiceInARow) {
    auto& form = StartOnPictures(3);
    form.ckRandomShow->setChecked(true);
    std::mt19937 draws(7);
    for (int i = 0; i < 200; ++i) random.queued.push_back(static_cast<int>(draws() % 3));
    std::string previous = Shown();
    std::set<std::string> applied;
    for (int tick = 0; tick < 12; ++tick) {
        SCOPED_TRACE(tick);
        form.Timer1Timer();
        EXPECT_NE(Shown(), previous);
        previous = Shown();
        applied.insert(previous);
    }
    EXPECT_EQ(applied.size(), 3u);
}

TEST_F(RotationTest, AListPositionOutsideAShorterListStartsAgainFromTheFirst) {
    auto& form = StartOnPictures(3);
    form.WallIndex = 7;
    form.Timer1Timer();
    EXPECT_EQ(Shown(), Picture(0));
    EXPECT_EQ(form.WallIndex, 1);
}

TEST_F(RotationTest, ManualModeOrFewerThanTwoPicturesChangeNothing) {
    const struct {
        const char* name;
        int mode;
        int pictures;
    } cases[] = {{"manual", 1, 3}, {"one picture", 0, 1}, {"no picture", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& form = StartOnPictures(c.pictures);
        form.rgAutoChange->SetItemIndex(c.mode);
        const int selected = form.FileListBoxEx1->ItemIndex();
        desktop.ClearCalls();
        form.Timer1Timer();
        form.Timer1Timer();
        EXPECT_EQ(SetDeskWallpaperCalls(), 0);
        EXPECT_TRUE(LogLines().isEmpty());
        EXPECT_EQ(form.FileListBoxEx1->ItemIndex(), selected);
        EXPECT_EQ(form.WallIndex, 0);
        DestroyForm();
    }
}

TEST_F(RotationTest, NoModeChosenTicksAsAutomatic) {
    auto& form = StartOnPictures(3);
    form.rgAutoChange->SetItemIndex(-1);
    form.Timer1Timer();
    EXPECT_EQ(Shown(), Picture(0));
    EXPECT_EQ(LogLines().size(), 1);
}

TEST_F(RotationTest, AScreenSaverSkipsTheChangeButTheSelectionAndPositionMoveOn) {
    auto& form = StartOnPictures(4);
    form.Timer1Timer();
    ASSERT_EQ(Shown(), Picture(0));

    desktop.SetScreenSaverRunning(true);
    for (int picture : {1, 2, 3}) {
        SCOPED_TRACE(picture);
        form.Timer1Timer();
        EXPECT_EQ(form.FileListBoxEx1->ItemIndex(), picture);
        EXPECT_EQ(Shown(), Picture(0));
        EXPECT_EQ(PreviewLabel(), "サイズ 10 × 8");  // the preview still shows picture 0
        EXPECT_EQ(LogLines().size(), 1);
    }
    EXPECT_EQ(form.WallIndex, 0);

    desktop.SetScreenSaverRunning(false);
    form.Timer1Timer();
    EXPECT_EQ(Shown(), Picture(0));  // the three pictures of the screen saver's time are skipped
    EXPECT_EQ(SetDeskWallpaperCalls(), 2);
    EXPECT_EQ(LogLines().size(), 2);
}

TEST_F(RotationTest, APictureThatCannotBeLoadedEndsTheTickAndIsTriedAgain) {
    auto& form = StartOnPictures(3);
    std::ofstream(Picture(1), std::ios::binary | std::ios::trunc) << "not a picture";
    form.WallIndex = 1;
    EXPECT_ANY_THROW(form.Timer1Timer());
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(form.WallIndex, 1);
    EXPECT_ANY_THROW(form.Timer1Timer());
    EXPECT_EQ(form.WallIndex, 1);
}

TEST_F(RotationTest, TheLogLineIsThePathAndTheLocalTimeWithTheWeekday) {
    const struct {
        std::chrono::system_clock::time_point when;
        const char* stamp;
    } cases[] = {
        {LocalTime(2024, 1, 2, 3, 4, 5), "2024.01.02(火) 03:04:05"},
        {LocalTime(2023, 12, 31, 23, 59, 59, 999), "2023.12.31(日) 23:59:59"},
        {LocalTime(2025, 11, 8, 12, 0, 0), "2025.11.08(土) 12:00:00"},
    };
    auto& form = CreateForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        clock.now = c.when;
        EXPECT_EQ(form.ChangeLogLine("/p/a b.jpg"), std::string("/p/a b.jpg ") + c.stamp);
    }
}

TEST_F(RotationTest, EachChangeAppendsOneLineAndKeepsTheEarlierOnes) {
    auto& form = StartOnPictures(3);
    clock.now = LocalTime(2024, 1, 2, 3, 4, 5);
    form.Timer1Timer();
    clock.Advance(90s);
    form.Timer1Timer();
    EXPECT_EQ(LogLines(), (QStringList{QString::fromStdString(Picture(0) + " 2024.01.02(火) 03:04:05"),
                                       QString::fromStdString(Picture(1) + " 2024.01.02(火) 03:05:35")}));
}

TEST_F(RotationTest, TheIntervalComesFromBothFieldsAndIsAtLeastTenSeconds) {
    const struct {
        int minutes;
        int seconds;
        int interval;
    } cases[] = {{0, 0, 10000},   {0, 9, 10000},      {0, 10, 10000},
                 {2, 30, 150000}, {120, 60, 7260000}, {1, 0, 60000}};
    auto& form = CreateForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
        form.SpnEdMin->setValue(c.minutes);
        form.SpnEdSec->setValue(c.seconds);
        EXPECT_EQ(form.Timer1->interval(), c.interval);
        EXPECT_TRUE(form.Timer1->isActive());
    }
}

// Setting the same interval again leaves the countdown running; a different one restarts it.
// Only the order of remaining times is compared: a busy machine makes more time pass, never less.
// The countdown is Qt's own timer, which counts real time, so the test lets a little of it pass.
TEST_F(RotationTest, TheSameIntervalKeepsTheCountdownAndAnotherRestartsIt) {
    auto& form = CreateForm();
    form.Timer1->setTimerType(Qt::PreciseTimer);
    form.SpnEdMin->setValue(0);
    form.SpnEdSec->setValue(5);  // 10,000 ms
    form.Timer1->start();
    std::this_thread::sleep_for(30ms);
    const int before = form.Timer1->remainingTime();
    ASSERT_LE(before, 10000 - 30);

    form.SpnEdSec->setValue(6);  // still 10,000 ms
    EXPECT_LE(form.Timer1->remainingTime(), before);
    form.SpnEdSec->setValue(15);  // 15,000 ms: a fresh countdown
    EXPECT_GT(form.Timer1->remainingTime(), 10000);
}

TEST_F(RotationTest, TheModeEnablesTheApplyButtonOrTheIntervalFields) {
    const struct {
        int mode;
        bool applyButton;
        bool intervalFields;
    } cases[] = {{1, true, false}, {0, false, true}, {-1, false, false}, {1, true, false}, {0, false, true}};
    auto& form = CreateForm();
    const int interval = form.Timer1->interval();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        form.rgAutoChange->SetItemIndex(c.mode);
        EXPECT_EQ(form.sbChangeWallPaper->isEnabled(), c.applyButton);
        EXPECT_EQ(form.SpnEdMin->isEnabled(), c.intervalFields);
        EXPECT_EQ(form.SpnEdSec->isEnabled(), c.intervalFields);
        EXPECT_TRUE(form.Timer1->isActive());
        EXPECT_EQ(form.Timer1->interval(), interval);
    }
}

// Folders that come and go beside the pictures' folder move its row in the shown tree; that is no
// folder change, so the rotation keeps its position and the log its lines.
TEST_F(RotationTest, FoldersComingAndGoingBesideThePicturesKeepThePositionAndTheLog) {
    auto& form = StartOnPictures(3);
    form.show();
    form.Timer1Timer();
    ASSERT_EQ(form.WallIndex, 1);

    auto* tree = qobject_cast<QFileSystemModel*>(form.ShellTreeView1->model());
    ASSERT_NE(tree, nullptr);
    const std::string parent = folder.path().toStdString() + "/";
    // The tree has seen the change once it lists `count` folders beside the pictures.
    const auto treeLists = [&](int count) {
        return testsupport::ProcessEventsUntil(
            [&] { return tree->rowCount(tree->index(QString::fromStdString(parent))) == count; });
    };
    const int before =
        static_cast<int>(std::distance(fs::directory_iterator(parent), fs::directory_iterator()));
    ASSERT_TRUE(treeLists(before));
    const char* const siblings[] = {"0", "aaa", "b", "zzz"};
    for (const char* name : siblings) fs::create_directory(parent + name);
    ASSERT_TRUE(treeLists(before + 4));
    for (const char* name : siblings) fs::remove(parent + name);
    ASSERT_TRUE(treeLists(before));

    EXPECT_EQ(form.WallIndex, 1);
    EXPECT_EQ(LogLines().size(), 1);
    EXPECT_EQ(form.FileListBoxEx1->ItemIndex(), 0);
}

}  // namespace
