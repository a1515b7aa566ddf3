// The imaging pipeline's costly steps on camera-sized pictures: resampling (the plain path and
// the fast one, one thread and two), JPEG decoding beside libjpeg's own decode into a reused
// buffer, and whole wallpaper and preview renders. Each benchmark repeats a few single runs and
// reports the median; compare the CPU column on a busy machine.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

// clang-format off
#include <jpeglib.h>  // after <cstdio>
// clang-format on

#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/render/render.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch.h"
#include "imaging/resample/smooth_stretch_plain.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"

namespace {

using imaging::Bitmap;

const Bitmap& Camera() {
    static const Bitmap picture = samples::PhotoPattern(6000, 4000);
    return picture;
}

const Bitmap& Small() {
    static const Bitmap picture = samples::PhotoPattern(800, 600);
    return picture;
}

const std::vector<std::uint8_t>& CameraJpeg() {
    static const std::vector<std::uint8_t> file = samples::EncodeJpeg(Camera(), {.quality = 90});
    return file;
}

enum class Way { Plain, OneThread, TwoThreads };

void Stretch(benchmark::State& state, const Bitmap& source, int width, int height, Way way) {
    const imaging::ImagingOverride force(imaging::DetectedSimdPath(), way == Way::TwoThreads ? 2 : 1);
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap picture = source;
        state.ResumeTiming();
        if (way == Way::Plain) {
            imaging::SmoothStretchPlain(picture, width, height);
        } else {
            imaging::SmoothStretch(picture, width, height);
        }
        benchmark::DoNotOptimize(picture.Data());
        state.PauseTiming();
        picture = Bitmap{};  // freeing the result is not part of the work either
        state.ResumeTiming();
    }
    state.counters["source_mpixel"] = static_cast<double>(source.Width()) * source.Height() / 1e6;
}

void ShrinkTo1920x1280(benchmark::State& state, Way way) { Stretch(state, Camera(), 1920, 1280, way); }
void ShrinkToPreview267x178(benchmark::State& state, Way way) { Stretch(state, Camera(), 267, 178, way); }
void Enlarge800x600To1920x1440(benchmark::State& state, Way way) { Stretch(state, Small(), 1920, 1440, way); }

void DecodeJpeg6000x4000(benchmark::State& state) {
    const auto& file = CameraJpeg();
    for (auto _ : state) {
        Bitmap picture = imaging::DecodeJpeg(file, "camera.jpg");
        benchmark::DoNotOptimize(picture.Data());
    }
    state.counters["jpeg_mbyte"] = static_cast<double>(file.size()) / 1e6;
}

// libjpeg's own decode with its default output into one buffer kept from run to run: what
// DecodeJpeg is held to.
void LibjpegDecodeIntoReusedBuffer6000x4000(benchmark::State& state) {
    const auto& file = CameraJpeg();
    static std::vector<JSAMPLE> buffer;  // kept across the repetitions too
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        const std::size_t rowBytes =
            std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components);
        buffer.resize(rowBytes * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = buffer.data() + rowBytes * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(buffer.data());
    }
}

// A JPEG file of the camera picture in a folder of its own, for the renders.
class CameraFile {
public:
    CameraFile() {
        std::random_device seed;
        folder_ = std::filesystem::temp_directory_path() / ("kelvane-bench-" + std::to_string(seed()));
        std::filesystem::create_directories(folder_);
        std::ofstream(Jpeg(), std::ios::binary)
            .write(reinterpret_cast<const char*>(CameraJpeg().data()),
                   static_cast<std::streamsize>(CameraJpeg().size()));
    }
    ~CameraFile() { std::filesystem::remove_all(folder_); }
    CameraFile(const CameraFile&) = delete;
    CameraFile& operator=(const CameraFile&) = delete;
    std::string Jpeg() const { return (folder_ / "camera.jpg").string(); }
    std::string Converted() const { return (folder_ / "Kelvane.bmp").string(); }

private:
    std::filesystem::path folder_;
};

imaging::RenderSettings ScreenSettings(bool bmpSize) {
    imaging::RenderSettings settings;
    settings.screen = imaging::Size{1920, 1080};
    settings.mode = imaging::DisplayMode::Centre;
    settings.bmpSize = bmpSize;
    return settings;
}

// Load, fit to a 1920 x 1080 screen (image-size correction), resample, write the BMP.
void RenderWallpaperJpeg6000x4000Fit(benchmark::State& state) {
    const CameraFile file;
    for (auto _ : state) {
        const auto render = imaging::RenderWallpaper(file.Jpeg(), file.Converted(), ScreenSettings(true));
        benchmark::DoNotOptimize(render.written);
    }
}

// The 267 x 200 preview of the camera picture, centred without image-size correction (cropped
// to the screen first) and with it.
void RenderPreviewJpeg6000x4000(benchmark::State& state, bool bmpSize) {
    const CameraFile file;
    for (auto _ : state) {
        const auto render =
            imaging::RenderPreview(file.Jpeg(), ScreenSettings(bmpSize), imaging::Rgb{58, 110, 165});
        benchmark::DoNotOptimize(render.image.Data());
    }
}

void Heavy(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->MeasureProcessCPUTime();
}

BENCHMARK_CAPTURE(ShrinkTo1920x1280, plain, Way::Plain)->Apply(Heavy);
BENCHMARK_CAPTURE(ShrinkTo1920x1280, one_thread, Way::OneThread)->Apply(Heavy);
BENCHMARK_CAPTURE(ShrinkTo1920x1280, two_threads, Way::TwoThreads)->Apply(Heavy);
BENCHMARK_CAPTURE(ShrinkToPreview267x178, plain, Way::Plain)->Apply(Heavy);
BENCHMARK_CAPTURE(ShrinkToPreview267x178, one_thread, Way::OneThread)->Apply(Heavy);
BENCHMARK_CAPTURE(ShrinkToPreview267x178, two_threads, Way::TwoThreads)->Apply(Heavy);
BENCHMARK_CAPTURE(Enlarge800x600To1920x1440, plain, Way::Plain)->Apply(Heavy);
BENCHMARK_CAPTURE(Enlarge800x600To1920x1440, one_thread, Way::OneThread)->Apply(Heavy);
BENCHMARK_CAPTURE(Enlarge800x600To1920x1440, two_threads, Way::TwoThreads)->Apply(Heavy);
BENCHMARK(DecodeJpeg6000x4000)->Apply(Heavy);
BENCHMARK(LibjpegDecodeIntoReusedBuffer6000x4000)->Apply(Heavy);
BENCHMARK(RenderWallpaperJpeg6000x4000Fit)->Apply(Heavy);
BENCHMARK_CAPTURE(RenderPreviewJpeg6000x4000, cropped, false)->Apply(Heavy);
BENCHMARK_CAPTURE(RenderPreviewJpeg6000x4000, fitted, true)->Apply(Heavy);

}  // namespace
