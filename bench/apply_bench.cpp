// Applying a camera picture (a 6000 x 4000 JPEG on a memory file system) to one monitor and to
// several, each job against its reference in the same run, the two taking turns; the table gives
// the best wall-clock time of each (the round least disturbed by the rest of the machine), their
// ratio, which the goal is judged on, and the ratio of the medians, which shows how much a busy
// machine disturbs them. Memory is measured in a fresh process per flow (the
// rise of its peak resident size over the work) against the bytes the flow cannot do without.
//
//     apply_bench [ROUNDS]               the table (15 rounds unless given)
//     apply_bench --memory FLOW JPEG     one flow in this process (the table starts these itself)
//
// The monitors are 4K (3840 x 2160), side by side; the picture is centred with image-size
// correction unless a row says otherwise.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/render/arrangement.h"
#include "imaging/render/render.h"
#include "imaging/resample/smooth_stretch.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using imaging::Bitmap;
using imaging::Offset;
using imaging::Rect;
using imaging::Size;

constexpr Size k4K{3840, 2160};
constexpr Size kFullHd{1920, 1080};
constexpr imaging::Rgb kDesktop{58, 110, 165};
constexpr imaging::Rgb kBetween{0, 0, 0};
const std::vector<Rect> kTwo4K{Rect{Offset{0, 0}, k4K}, Rect{Offset{3840, 0}, k4K}};

imaging::RenderSettings Settings(Size screen, bool bmpSize = true) {
    imaging::RenderSettings settings;
    settings.screen = screen;
    settings.mode = imaging::DisplayMode::Centre;
    settings.bmpSize = bmpSize;
    return settings;
}

double Milliseconds(const std::function<void()>& job) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The folder the files go to: a memory file system where there is one, so that the disk does not
// take part.
class Folder {
public:
    Folder() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("kelvane-apply-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct Row {
    const char* job;
    const char* reference;
    std::function<void()> ours;
    std::function<void()> theirs;
    double goal;  // the largest ratio ours / reference that meets it; 0: no goal
};

void Print(const Row& row, const std::vector<double>& ours, const std::vector<double>& reference) {
    const double ratio = Best(ours) / Best(reference);
    char goal[32] = "-";
    if (row.goal > 0)
        std::snprintf(goal, sizeof goal, "<= %.2f %s", row.goal, ratio <= row.goal ? "met" : "NOT met");
    std::printf("%-62s %9.1f ms  %-44s %9.1f ms  %6.2fx  %6.2fx  %s\n", row.job, Best(ours), row.reference,
                Best(reference), ratio, Median(ours) / Median(reference), goal);
}

// The flows whose memory is measured, each in a fresh process.
constexpr double twoScreens = 2.0 * k4K.width * k4K.height * 3;

double MemoryFlow(const std::string& flow, const std::string& jpeg, const std::string& folder) {
    const imaging::RenderSettings settings = Settings(Size{});
    const double decodedBytes = 6000.0 * 4000 * 3;
    if (flow == "screens") {
        const imaging::DecodedScreens made =
            imaging::LoadSamePictureScreens(jpeg, settings, {k4K, k4K}, kDesktop);
        imaging::WriteBmpFile(made.screens[0], folder + "/Kelvane-1.bmp");
        imaging::WriteBmpFile(made.screens[1], folder + "/Kelvane-2.bmp");
        return decodedBytes + twoScreens;
    }
    const Bitmap decoded = imaging::LoadPicture(jpeg);
    if (flow == "composed") {
        const Bitmap composed = imaging::SamePictureComposed(decoded, settings, kTwo4K, kDesktop, kBetween);
        imaging::WriteBmpFile(composed, folder + "/Kelvane-all.bmp");
        return decodedBytes + twoScreens;
    }
    // "screens-then-composed"
    const Bitmap composed = imaging::ComposeScreens(
        kTwo4K, imaging::SamePictureScreens(decoded, settings, {k4K, k4K}, kDesktop), kBetween);
    imaging::WriteBmpFile(composed, folder + "/Kelvane-all.bmp");
    return decodedBytes + twoScreens;
}

// The peak resident size of this process's memory (VmHWM): unlike getrusage's maxrss it starts
// afresh with the program, not at the peak of the process that started it.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmHWM:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

int MeasureMemory(const std::string& flow, const std::string& jpeg) {
    const std::string folder = fs::path(jpeg).parent_path().string();
    const long before = PeakKilobytes();
    const double needed = MemoryFlow(flow, jpeg, folder);
    const double rise = static_cast<double>(PeakKilobytes() - before) * 1024;
    std::printf("%.0f %.0f\n", rise, needed);
    return 0;
}

// Runs `--memory flow jpeg` in a fresh process of this program; gives the peak's rise and the
// bytes needed.
std::pair<double, double> MemoryOf(const std::string& flow, const std::string& jpeg,
                                   const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string memory = "--memory";
    std::string flowArgument = flow;
    std::string jpegArgument = jpeg;
    char* arguments[] = {self.data(), memory.data(), flowArgument.data(), jpegArgument.data(), nullptr};
    pid_t child = 0;
    double rise = 0;
    double needed = 1;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        std::ifstream(output) >> rise >> needed;
    }
    posix_spawn_file_actions_destroy(&actions);
    return {rise, needed};
}

int Table(int rounds) {
    const Folder folder;
    const std::string jpeg = folder.File("camera.jpg");
    {
        const std::vector<std::uint8_t> bytes =
            samples::EncodeJpeg(samples::PhotoPattern(6000, 4000), {.quality = 90});
        std::ofstream(jpeg, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const Bitmap decoded = imaging::LoadPicture(jpeg);
    const std::string one = folder.File("Kelvane.bmp");
    const std::string first = folder.File("Kelvane-1.bmp");
    const std::string second = folder.File("Kelvane-2.bmp");
    const std::string all = folder.File("Kelvane-all.bmp");
    const auto twoFiles = [&](const std::vector<Bitmap>& screens) {
        imaging::WriteBmpFile(screens[0], first);
        imaging::WriteBmpFile(screens[1], second);
    };
    const std::vector<Bitmap> screens =
        imaging::SamePictureScreens(decoded, Settings(Size{}), {k4K, k4K}, kDesktop);
    const Bitmap composed = imaging::ComposeScreens(kTwo4K, screens, kBetween);
    const Size portrait{k4K.height, k4K.width};

    const std::vector<Row> rows = {
        {"two 4K monitors, same picture: LoadSamePictureScreens, two files",
         "one 4K monitor today (RenderWallpaper)",
         [&] {
             twoFiles(imaging::LoadSamePictureScreens(jpeg, Settings(Size{}), {k4K, k4K}, kDesktop).screens);
         },
         [&] { imaging::RenderWallpaper(jpeg, one, Settings(k4K)); }, 1.3},
        {"  the same decoding first: LoadPicture, SamePictureScreens",
         "one 4K monitor today (RenderWallpaper)",
         [&] {
             twoFiles(imaging::SamePictureScreens(imaging::LoadPicture(jpeg), Settings(Size{}), {k4K, k4K},
                                                  kDesktop));
         },
         [&] { imaging::RenderWallpaper(jpeg, one, Settings(k4K)); }, 0},
        {"  the same without image-size correction", "the same without it",
         [&] {
             twoFiles(imaging::LoadSamePictureScreens(jpeg, Settings(Size{}, false), {k4K, k4K}, kDesktop)
                          .screens);
         },
         [&] { imaging::RenderWallpaper(jpeg, one, Settings(k4K, false)); }, 1.3},
        {"4K landscape + 4K portrait: LoadSamePictureScreens, two files",
         "one 4K monitor today (RenderWallpaper)",
         [&] {
             twoFiles(
                 imaging::LoadSamePictureScreens(jpeg, Settings(Size{}), {k4K, portrait}, kDesktop).screens);
         },
         [&] { imaging::RenderWallpaper(jpeg, one, Settings(k4K)); }, 0},
        {"two 4K monitors from the kept decode: screens, two files", "one 4K from it (RenderWallpaperFrom)",
         [&] {
             twoFiles(imaging::SamePictureScreens(decoded, Settings(Size{}), {k4K, k4K}, kDesktop));
         },
         [&] { imaging::RenderWallpaperFrom(decoded, jpeg, one, Settings(k4K)); }, 0},
        {"two 4K monitors composed (ComposeScreens)", "writing it (WriteBmpFile, 7680 x 2160)",
         [&] { imaging::ComposeScreens(kTwo4K, screens, kBetween); },
         [&] { imaging::WriteBmpFile(composed, all); }, 1.0},
        {"two 4K monitors composed from the kept decode (SamePictureComposed)", "writing it (WriteBmpFile)",
         [&] { imaging::SamePictureComposed(decoded, Settings(Size{}), kTwo4K, kDesktop, kBetween); },
         [&] { imaging::WriteBmpFile(composed, all); }, 0},
        {"1920 x 1080 apply of the previewed picture (RenderWallpaperFrom)", "cold preview (RenderPreview)",
         [&] { imaging::RenderWallpaperFrom(decoded, jpeg, one, Settings(kFullHd)); },
         [&] { imaging::RenderPreview(jpeg, Settings(kFullHd), kDesktop); }, 0.5},
        {"  its resize (6000 x 4000 to 1620 x 1080)", "cold preview (RenderPreview)",
         [&] { imaging::SmoothStretched(decoded, 1620, 1080); },
         [&] { imaging::RenderPreview(jpeg, Settings(kFullHd), kDesktop); }, 0},
        {"  its file (WriteBmpFile, 1620 x 1080)", "cold preview (RenderPreview)",
         [&, fitted = imaging::SmoothStretched(decoded, 1620, 1080)] { imaging::WriteBmpFile(fitted, one); },
         [&] { imaging::RenderPreview(jpeg, Settings(kFullHd), kDesktop); }, 0},
    };
    std::printf("%-62s %12s  %-44s %12s  %7s  %7s  %s\n",
                "job (6000 x 4000 JPEG, files on a memory file system)", "best", "reference", "best", "ratio",
                "medians", "goal");
    for (const Row& row : rows) {
        std::vector<double> ours;
        std::vector<double> theirs;
        row.ours();  // once first, so that neither side pays for the first touch of its memory
        row.theirs();
        for (int i = 0; i < rounds; ++i) {
            ours.push_back(Milliseconds(row.ours));
            theirs.push_back(Milliseconds(row.theirs));
        }
        Print(row, ours, theirs);
    }

    std::printf("\n%-62s %12s  %-44s %12s  %7s  %s\n", "peak memory, in a fresh process", "rise", "needed",
                "bytes", "ratio", "goal");
    const std::pair<const char*, const char*> flows[] = {
        {"composed", "decode, SamePictureComposed, file"},
        {"screens", "LoadSamePictureScreens, two files"},
        {"screens-then-composed", "decode, ComposeScreens(SamePictureScreens), file"},
    };
    for (const auto& [flow, job] : flows) {
        const auto [rise, needed] = MemoryOf(flow, jpeg, folder.File("memory.txt"));
        const double ratio = rise / needed;
        std::printf("%-62s %9.1f MB  %-44s %9.1f MB  %6.2fx  %s\n", job, rise / 1e6,
                    "decoded + two 4K screens", needed / 1e6, ratio,
                    ratio < 1.2 ? "< 1.20 met" : "< 1.20 NOT met");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--memory") return MeasureMemory(argv[2], argv[3]);
    return Table(argc > 1 ? std::max(1, std::atoi(argv[1])) : 15);
}
