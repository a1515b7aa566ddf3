// Browsing speed, on the real main window with a desktop held in memory (offscreen):
//   - from selecting an entry to the preview shown, for a 6000 x 4000 JPEG, per display option;
//   - re-reading (listing and sorting) a folder of 10,000 files (KELVANE_BENCH_FOLDER_ENTRIES
//     sets another number), a whole folder change to it, and the longest time that change keeps
//     the window from answering;
//   - sorting 10,000 names with the collator's comparison against its sort keys;
//   - decoding the 6000 x 4000 JPEG alone, the share of the preview that is not ours;
//   - loading and saving a settings file of 10,000 favourites (KELVANE_BENCH_FAVOURITES sets
//     another number): both take time in proportion to the file.
// The pictures are generated in a temporary folder when the program starts.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "components/file_list_box_ex.h"
#include "components/recording_notification_area.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "mainwindow/environment.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/memory/memory_desktop.h"
#include "platform/session/message_sink.h"

namespace {

namespace fs = std::filesystem;

// The size of the large folder: 10,000 files, or KELVANE_BENCH_FOLDER_ENTRIES.
const int kFolderEntries = [] {
    const char* entries = std::getenv("KELVANE_BENCH_FOLDER_ENTRIES");
    return entries != nullptr ? std::max(2, std::atoi(entries)) : 10000;
}();

class SilentSink : public platform::MessageSink {
public:
    void Show(const std::string&, const std::string& text, platform::MessageKind) override { last = text; }
    std::string last;
};

class FixedClock : public mainwindow::Clock {
public:
    std::chrono::system_clock::time_point Now() const override { return {}; }
};

class FirstRandom : public mainwindow::RandomSource {
public:
    void Seed(std::uint32_t) override {}
    int Draw(int) override { return 0; }
};

// A picture with detail everywhere, so that the JPEG is as costly to decode as a photograph.
void WriteJpeg(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 60, 140));
    gradient.setColorAt(1, QColor(230, 190, 60));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    for (int i = 0; i < 4000; ++i) {
        painter.fillRect(random.bounded(width), random.bounded(height), 40 + random.bounded(200),
                         40 + random.bounded(200), QColor::fromRgb(random.generate()));
    }
    painter.end();
    image.save(QString::fromStdString(path), "JPG", 90);
}

// Everything the benchmarks share: the temporary folders and one main window.
struct World {
    World() {
        std::string pattern = (fs::temp_directory_path() / "kelvane-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root + "/program");
        fs::create_directories(root + "/large");
        fs::create_directories(root + "/many");
        fs::create_directories(root + "/empty");
        WriteJpeg(root + "/large/a.jpg", 6000, 4000);
        fs::copy_file(root + "/large/a.jpg", root + "/large/b.jpg");
        // Names as cameras and people give them: mixed case, digits, some Japanese; a few others.
        WriteJpeg(root + "/many/0000.jpg", 640, 480);
        QRandomGenerator random(11);
        const char* stems[] = {"IMG_", "dsc", "写真", "Holiday ", "scan-"};
        const char* extensions[] = {".jpg", ".JPG", ".jpeg", ".bmp", ".txt"};
        for (int i = 1; i < kFolderEntries; ++i) {
            const std::string name = std::string(stems[random.bounded(5)]) +
                                     std::to_string(random.bounded(100000)) + "_" + std::to_string(i) +
                                     extensions[i % 5 == 4 ? 4 : random.bounded(4)];
            std::ofstream(root + "/many/" + name) << "x";
        }

        const auto screen = [] { return imaging::Size{1920, 1080}; };
        const auto openWithShell = [](const std::string&) {};
        env = std::make_unique<mainwindow::Environment>(
            mainwindow::Environment{desktop,
                                    area,
                                    messages,
                                    clock,
                                    random_,
                                    platform::ProgramPathsFor(root + "/program/kelvane"),
                                    root,
                                    screen,
                                    openWithShell,
                                    {},
                                    {}});
        form = std::make_unique<mainwindow::TWallPaperForm>(*env);
    }
    ~World() {
        form.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }

    std::string root;
    platform::MemoryDesktop desktop;
    components::RecordingNotificationArea area;
    SilentSink messages;
    FixedClock clock;
    FirstRandom random_;
    std::unique_ptr<mainwindow::Environment> env;
    std::unique_ptr<mainwindow::TWallPaperForm> form;
};

std::unique_ptr<World> world;  // made on first use, destroyed before the application

World& TheWorld() {
    if (!world) world = std::make_unique<World>();
    return *world;
}

// Selecting the next entry (as the "次のファイル" button does) until its preview is shown.
// Argument: 0 centre, 1 centre with image-size correction, 2 stretch.
void BM_SelectEntryToPreview6000x4000Jpeg(benchmark::State& state) {
    auto& form = *TheWorld().form;
    form.ShellTreeView1->SetPath(TheWorld().root + "/large");
    form.rgDisp->SetItemIndex(state.range(0) == 2 ? 2 : 0);
    form.ckImageSize->setChecked(state.range(0) == 1);
    for (auto _ : state) form.sbAfterClick();
    if (!TheWorld().messages.last.empty()) state.SkipWithError(TheWorld().messages.last.c_str());
    form.ckImageSize->setChecked(false);
    form.rgDisp->SetItemIndex(0);
}
BENCHMARK(BM_SelectEntryToPreview6000x4000Jpeg)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg6000x4000(benchmark::State& state) {
    const std::string path = TheWorld().root + "/large/a.jpg";
    for (auto _ : state) benchmark::DoNotOptimize(imaging::ReadJpegFile(path).Data());
}
BENCHMARK(BM_DecodeJpeg6000x4000)->Unit(benchmark::kMillisecond);

// Re-reading the large folder (four fifths of its files pictures): listing, sorting, showing.
void BM_ReadLargeFolder(benchmark::State& state) {
    auto& list = *TheWorld().form->FileListBoxEx1;
    list.SetFolder(TheWorld().root + "/many");
    for (auto _ : state) list.Update();
    state.counters["entries"] = list.Count();
}
BENCHMARK(BM_ReadLargeFolder)->Unit(benchmark::kMillisecond);

// The whole folder change as the user's choice in the tree makes it: the list is read and
// sorted, the first picture selected and previewed (between the folder and an empty one).
void BM_FolderChangeToLargeFolder(benchmark::State& state) {
    auto& form = *TheWorld().form;
    for (auto _ : state) {
        form.ShellTreeView1->SetPath(TheWorld().root + "/many");
        state.PauseTiming();
        form.ShellTreeView1->SetPath(TheWorld().root + "/empty");
        state.ResumeTiming();
    }
    if (!TheWorld().messages.last.empty()) state.SkipWithError(TheWorld().messages.last.c_str());
}
BENCHMARK(BM_FolderChangeToLargeFolder)->Unit(benchmark::kMillisecond);

// What the user sees of a folder change to the large folder: the longest time the window's event
// loop was kept away (nothing painted, nothing answered), from the change made inside the event
// loop until the tree and the list have settled (half a second after). The time reported is that
// longest stall.
void BM_LongestStallInFolderChangeToLargeFolder(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto& form = *TheWorld().form;
    double longestMs = 0;
    for (auto _ : state) {
        form.ShellTreeView1->SetPath(TheWorld().root + "/empty");
        QEventLoop loop;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        Clock::time_point last = Clock::now();
        double stallMs = 0;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            stallMs = std::max(stallMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        QTimer::singleShot(0, [&] {
            last = Clock::now();
            heartbeat.start(1);
            form.ShellTreeView1->SetPath(TheWorld().root + "/many");
            QTimer::singleShot(500, &loop, &QEventLoop::quit);
        });
        loop.exec();
        state.SetIterationTime(stallMs / 1000);
        longestMs = std::max(longestMs, stallMs);
    }
    state.counters["longest_ms"] = longestMs;
    state.counters["entries"] = form.FileListBoxEx1->Count();
    if (!TheWorld().messages.last.empty()) state.SkipWithError(TheWorld().messages.last.c_str());
}
BENCHMARK(BM_LongestStallInFolderChangeToLargeFolder)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

QStringList TenThousandNames() {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(TheWorld().root + "/many"))
        names << QString::fromStdString(entry.path().filename().string());
    return names;
}

// Sorting 10,000 names by comparing through the collator, as the picture list does ...
void BM_SortByCollatorCompare(benchmark::State& state) {
    const QStringList names = TenThousandNames();
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(), collator);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortByCollatorCompare)->Unit(benchmark::kMillisecond);

// ... and by making one sort key per name first.
void BM_SortBySortKeys(benchmark::State& state) {
    const QStringList names = TenThousandNames();
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        std::vector<std::pair<QCollatorSortKey, QString>> keyed;
        keyed.reserve(static_cast<std::size_t>(names.size()));
        for (const QString& name : names) keyed.emplace_back(collator.sortKey(name), name);
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        benchmark::DoNotOptimize(keyed.data());
    }
}
BENCHMARK(BM_SortBySortKeys)->Unit(benchmark::kMillisecond);

// A settings file of many favourites in the program folder, and the window's load and save of it.
const int kFavourites = [] {
    const char* count = std::getenv("KELVANE_BENCH_FAVOURITES");
    return count != nullptr ? std::max(1, std::atoi(count)) : 10000;
}();

std::string WriteSettingsWithFavourites() {
    const std::string path = TheWorld().env->paths.SettingsFile();
    std::ofstream settings(path);
    settings << "[File]\nCount=" << kFavourites << "\n";
    for (int i = 0; i < kFavourites; ++i)
        settings << i << "=/home/someone/写真/2026/" << i << "/IMG_" << 100000 + i << ".jpg\n";
    return path;
}

void BM_LoadSettingsOfManyFavourites(benchmark::State& state) {
    auto& form = *TheWorld().form;
    const std::string path = WriteSettingsWithFavourites();
    for (auto _ : state) {
        form.ComboBox1->clear();
        form.LoadSettings();
    }
    if (form.ComboBox1->count() != kFavourites) state.SkipWithError("not every favourite was loaded");
    state.counters["favourites"] = kFavourites;
    form.ComboBox1->clear();
    fs::remove(path);
}
BENCHMARK(BM_LoadSettingsOfManyFavourites)->Unit(benchmark::kMillisecond);

void BM_SaveSettingsOfManyFavourites(benchmark::State& state) {
    auto& form = *TheWorld().form;
    const std::string path = WriteSettingsWithFavourites();
    form.ComboBox1->clear();
    form.LoadSettings();
    for (auto _ : state) form.SaveSettings();
    state.counters["favourites"] = kFavourites;
    form.ComboBox1->clear();
    fs::remove(path);
}
BENCHMARK(BM_SaveSettingsOfManyFavourites)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.reset();
    return 0;
}
