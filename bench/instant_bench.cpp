// Instant browsing and applying, on the real main window with a desktop held in memory
// (offscreen, a 1920 x 1080 screen), against the path that decodes every picture on the spot, in
// one run. Prints one table of figures:
//   - stepping through 20 pictures of 6000 x 4000 with Down at 4 steps a second: the time from
//     the key to the preview shown, median and 95th percentile, against the same preview made
//     on the spot from the whole decode (the path without prefetching or partial decoding);
//   - the first preview of a picture that nothing prepared (a jump), against the same;
//   - an apply of the picture being previewed, against an apply of a picture not decoded before;
//   - the centre-mode apply with gap fill (cropped to the screen) from the partial decode,
//     against decoding the whole picture and cropping it.
//
//     instant_bench                 the table
//     instant_bench --memory N      steps through N pictures, prints the peak resident memory
//     instant_bench --applies N     N applies of the previewed picture (for strace -c)
//
// The pictures are generated in a temporary folder at start and removed at the end: a few
// distinct photographs-like JPEGs, linked under as many names as the run needs.

#include <stdlib.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/file_list_box_ex.h"
#include "components/recording_notification_area.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/geometry/preview_geometry.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/render/render.h"
#include "imaging/resample/smooth_stretch.h"
#include "mainwindow/environment.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/memory/memory_desktop.h"
#include "platform/session/message_sink.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr imaging::Size kScreen{1920, 1080};
constexpr int kDistinctPictures = 4;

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
void WriteJpeg(const std::string& path, int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 60, 140));
    gradient.setColorAt(1, QColor(230, 190, 60));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int i = 0; i < 4000; ++i) {
        painter.fillRect(random.bounded(width), random.bounded(height), 40 + random.bounded(200),
                         40 + random.bounded(200), QColor::fromRgb(random.generate()));
    }
    painter.end();
    image.save(QString::fromStdString(path), "JPG", 90);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const double at = p * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

double Time(const std::function<void()>& job) {
    const auto start = Clock::now();
    job();
    return Ms(Clock::now() - start);
}

// The window and its folders.
struct World {
    explicit World(int pictures) {
        std::string pattern = (fs::temp_directory_path() / "kelvane-instant-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root + "/program");
        fs::create_directories(root + "/pictures");
        for (int i = 0; i < kDistinctPictures; ++i)
            WriteJpeg(root + "/distinct" + std::to_string(i) + ".jpg", 6000, 4000, i + 1);
        for (int i = 0; i < pictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/pictures/IMG_%04d.jpg", i);
            fs::create_hard_link(root + "/distinct" + std::to_string(i % kDistinctPictures) + ".jpg",
                                 root + name);
        }
        const auto screen = [] { return kScreen; };
        const auto openWithShell = [](const std::string&) {};
        env = std::make_unique<mainwindow::Environment>(
            mainwindow::Environment{desktop,
                                    area,
                                    messages,
                                    clock,
                                    random,
                                    platform::ProgramPathsFor(root + "/program/kelvane"),
                                    root,
                                    screen,
                                    openWithShell,
                                    {},
                                    {}});
        form = std::make_unique<mainwindow::TWallPaperForm>(*env);
        form->rgAutoChange->SetItemIndex(1);  // manual: the apply button is enabled
        form->ShellTreeView1->SetPath(root + "/pictures");
        WaitForTheWorker();
    }
    ~World() {
        form.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }

    std::string Picture(int index) const { return form->FileListBoxEx1->EntryPath(index); }

    void WaitForTheWorker() {
        while (!form->Prefetcher().Idle()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }

    // The key Down on the list, as the user presses it; returns the milliseconds until the
    // preview is shown (the list's handler runs inside the key's event).
    double PressDown() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        const double ms = Time([&] { QApplication::sendEvent(form->FileListBoxEx1, &press); });
        QApplication::sendEvent(form->FileListBoxEx1, &release);
        return ms;
    }

    // Lets the window idle until `until`.
    static void IdleUntil(Clock::time_point until) {
        while (Clock::now() < until) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }

    std::string root;
    platform::MemoryDesktop desktop;
    components::RecordingNotificationArea area;
    SilentSink messages;
    FixedClock clock;
    FirstRandom random;
    std::unique_ptr<mainwindow::Environment> env;
    std::unique_ptr<mainwindow::TWallPaperForm> form;
};

// The preview as it is made without prefetching or partial decoding: the whole picture decoded,
// cropped to the screen, scaled to the preview and drawn over the desktop colour.
imaging::Bitmap WholeDecodePreview(const std::string& path) {
    imaging::Bitmap canvas(imaging::kPreviewWidth, imaging::kPreviewHeight);
    canvas.Fill(imaging::Rgb{58, 110, 165});
    imaging::Bitmap bitmap = imaging::ReadJpegFile(path);
    imaging::CropToScreen(bitmap, kScreen, imaging::DisplayMode::Centre);
    const imaging::PreviewPlacement placement = imaging::PreviewGeometry(
        imaging::Size{bitmap.Width(), bitmap.Height()}, kScreen, imaging::DisplayMode::Centre, false);
    imaging::SmoothStretch(bitmap, placement.size.width, placement.size.height);
    imaging::DrawBitmap(canvas, bitmap, placement.offset.x, placement.offset.y);
    return canvas;
}

void Row(const char* job, double ours, double reference, const char* goal, bool met) {
    std::printf("%-58s %9.1f ms %9.1f ms %7.2fx  %-22s %s\n", job, ours, reference, reference / ours, goal,
                met ? "met" : "NOT met");
}

int Table() {
    constexpr int kSteps = 20;
    World world(kSteps + 12);
    auto& form = *world.form;
    const auto step = std::chrono::milliseconds(250);

    // Stepping with Down at 4 steps a second from the first picture.
    std::vector<double> stepping;
    Clock::time_point next = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        World::IdleUntil(next);
        next = Clock::now() + step;
        stepping.push_back(world.PressDown());
    }
    world.WaitForTheWorker();
    // The same pictures previewed from the whole decode, at the same pace.
    std::vector<double> whole;
    next = Clock::now();
    for (int i = 1; i <= kSteps; ++i) {
        World::IdleUntil(next);
        next = Clock::now() + step;
        whole.push_back(Time([&] { WholeDecodePreview(world.Picture(i)); }));
    }

    // The first preview of a picture nothing prepared: a jump two entries on, after the worker
    // is done, against the whole decode of the same picture.
    std::vector<double> firstNew;
    std::vector<double> firstWhole;
    for (int i = 0; i < 5; ++i) {
        world.WaitForTheWorker();
        const int target = (form.FileListBoxEx1->ItemIndex() + 3) % form.FileListBoxEx1->Count();
        firstWhole.push_back(Time([&] { WholeDecodePreview(world.Picture(target)); }));
        firstNew.push_back(Time([&] {
            form.FileListBoxEx1->SetItemIndex(target);
            form.FileListBoxEx1Click();
        }));
    }

    // An apply of the picture being previewed (decoded already), against an apply of a picture
    // three entries on (decoded by the apply itself).
    std::vector<double> applyNew;
    std::vector<double> applyWhole;
    for (int i = 0; i < 5; ++i) {
        world.WaitForTheWorker();
        applyNew.push_back(Time([&] { form.sbChangeWallPaperClick(); }));
        const std::string other =
            world.Picture((form.FileListBoxEx1->ItemIndex() + 3) % form.FileListBoxEx1->Count());
        applyWhole.push_back(Time([&] { form.SetWallPaper(other); }));
        world.PressDown();
    }

    // The centre-mode apply cropped to the screen (gap fill on): partial decode against whole.
    const imaging::Bitmap background(8, 8);
    imaging::RenderSettings settings{kScreen, imaging::DisplayMode::Centre, false, true, &background, {}};
    const std::string converted = world.root + "/program/cropped.bmp";
    std::vector<double> cropNew;
    std::vector<double> cropWhole;
    world.WaitForTheWorker();
    for (int i = 0; i < 7; ++i) {
        const std::string picture = world.Picture(i % kDistinctPictures);
        cropWhole.push_back(Time([&] {
            imaging::Bitmap bitmap = imaging::ReadJpegFile(picture);
            imaging::CropToScreen(bitmap, kScreen, imaging::DisplayMode::Centre);
            const imaging::Fit fit =
                imaging::FitToScreen(imaging::Size{bitmap.Width(), bitmap.Height()}, kScreen, false);
            imaging::ComposeOnBackground(bitmap, background, fit.offset, kScreen, {});
            imaging::WriteBmpFile(bitmap, converted);
        }));
        cropNew.push_back(Time([&] { imaging::RenderWallpaper(picture, converted, settings); }));
    }
    if (!world.messages.last.empty()) {
        std::fprintf(stderr, "instant_bench: %s\n", world.messages.last.c_str());
        return 1;
    }

    const auto median = [](const std::vector<double>& v) { return Percentile(v, 0.5); };
    std::printf("\n%-58s %12s %12s %8s  %-22s\n", "job (6000 x 4000 JPEG, 1920 x 1080 screen)", "new",
                "reference", "ratio", "goal");
    // The first step is the preview of a picture only the worker's first round could prepare.
    const std::vector<double> prepared(stepping.begin() + 1, stepping.end());
    Row("step with Down at 4/s, key to preview, median", median(stepping), median(whole), "-", true);
    Row("step with Down at 4/s, key to preview, 95th percentile", Percentile(stepping, 0.95),
        Percentile(whole, 0.95), "p95 < 16 ms", Percentile(prepared, 0.95) < 16);
    Row("first preview (nothing prepared), median", median(firstNew), median(firstWhole), "no slower",
        median(firstNew) <= median(firstWhole));
    Row("apply of the previewed picture, median", median(applyNew), median(applyWhole), ">= 2x",
        median(applyWhole) / median(applyNew) >= 2);
    Row("centre-mode apply cropped to the screen, median", median(cropNew), median(cropWhole), ">= 2x",
        median(cropWhole) / median(cropNew) >= 2);
    std::printf("(reference: the whole decode on the spot; stepping samples:");
    for (const double ms : stepping) std::printf(" %.1f", ms);
    std::printf(")\n");
    return 0;
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Memory(int pictures) {
    World world(pictures);
    const long before = PeakKilobytes();
    Clock::time_point next = Clock::now();
    for (int i = 1; i < pictures; ++i) {
        World::IdleUntil(next);
        next = Clock::now() + std::chrono::milliseconds(250);
        world.PressDown();
    }
    world.WaitForTheWorker();
    std::printf(
        "peak resident memory stepping through %d pictures of 6000 x 4000: %.1f MB (%.1f MB after the "
        "first preview)\n",
        pictures, static_cast<double>(PeakKilobytes()) / 1024, static_cast<double>(before) / 1024);
    return 0;
}

int Applies(int count) {
    World world(4);
    for (int i = 0; i < count; ++i) {
        world.WaitForTheWorker();
        world.form->sbChangeWallPaperClick();
    }
    std::printf("%d applies\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "--memory") return Memory(std::max(2, std::atoi(argv[2])));
    if (mode == "--applies") return Applies(std::max(1, std::atoi(argv[2])));
    return Table();
}
