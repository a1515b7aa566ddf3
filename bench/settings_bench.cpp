// Loading and saving the settings file on the real main window (offscreen) with 10,000 favourites
// (KELVANE_BENCH_FAVOURITES sets another number): both should take time in proportion to the file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "components/recording_notification_area.h"
#include "mainwindow/environment.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/memory/memory_desktop.h"
#include "platform/message_sink.h"

namespace {

namespace fs = std::filesystem;

// Set before main starts. atoi gives 0 for text that is not a number, and max raises that and
// negative counts to 1, so the file always holds a favourite.
const int kFavourites = [] {
    const char* count = std::getenv("KELVANE_BENCH_FAVOURITES");
    return count != nullptr ? std::max(1, std::atoi(count)) : 10000;
}();

class SilentSink : public platform::MessageSink {
public:
    void Show(const std::string&, const std::string&, platform::MessageKind) override {}
};

class FixedClock : public mainwindow::Clock {
public:
    // A value-initialised time_point is the clock's epoch, so every run sees the same moment.
    std::chrono::system_clock::time_point Now() const override { return {}; }
};

class FirstRandom : public mainwindow::RandomSource {
public:
    void Seed(std::uint32_t) override {}
    int Draw(int) override { return 0; }
};

// A program folder whose settings file holds the favourites, and the window started on it.
struct World {
    World() {
        const char* tmp = std::getenv("TMPDIR");
        // The process id in the name keeps two runs at the same time out of each other's folder.
        root = (fs::path(tmp != nullptr ? tmp : "/tmp") /
                ("kelvane-settings-bench-" + std::to_string(::getpid())))
                   .string();
        fs::create_directories(root + "/program");
        std::ofstream settings(root + "/program/kelvane.ini");
        // Count must agree with the keys written below, 0 to Count - 1. For i = 3 the line is
        // "3=/home/someone/写真/2026/3/IMG_100003.jpg".
        settings << "[File]\nCount=" << kFavourites << "\n";
        for (int i = 0; i < kFavourites; ++i)
            settings << i << "=/home/someone/写真/2026/" << i << "/IMG_" << 100000 + i << ".jpg\n";
        // Closing flushes the stream, so the whole file is on disk before the window is built on
        // it.
        settings.close();
        const auto screen = [] { return imaging::Size{1920, 1080}; };
        const auto openWithShell = [](const std::string&) {};
        env = std::make_unique<mainwindow::Environment>(mainwindow::Environment{
            desktop, area, messages, clock, random_, platform::ProgramPathsFor(root + "/program/kelvane"),
            root, screen, openWithShell});
        form = std::make_unique<mainwindow::TWallPaperForm>(*env);
    }
    ~World() {
        // The window goes first, while its environment and the folder still exist.
        form.reset();
        // With an error_code a failed removal is ignored. The throwing overload would end the
        // process if it threw inside a destructor.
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

// Called from inside a benchmark, so the window is built after main has made the QApplication that
// widgets need.
World& TheWorld() {
    if (!world) world = std::make_unique<World>();
    return *world;
}

void BM_LoadSettings(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        // Clearing lies inside the timed loop, so its cost counts as part of loading.
        w.form->ComboBox1->clear();
        w.form->LoadSettings();
    }
    if (w.form->ComboBox1->count() != kFavourites) state.SkipWithError("not every favourite was loaded");
    state.counters["favourites"] = kFavourites;
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state) {
    World& w = TheWorld();
    // Uses the same window as the load benchmark and saves whatever it holds at that point.
    for (auto _ : state) w.form->SaveSettings();
    state.counters["favourites"] = kFavourites;
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while being constructed.
    // A value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the window would outlive the application, which ends with main.
    world.reset();
    return 0;
}
