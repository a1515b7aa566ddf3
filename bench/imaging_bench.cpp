// The imaging pipeline's costly steps on camera-sized pictures: resampling, JPEG decoding and a
// whole wallpaper render. Each benchmark repeats a few single runs and reports the median.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "imaging/jpeg_decoder.h"
#include "imaging/render.h"
#include "imaging/smooth_stretch.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"

namespace {

using imaging::Bitmap;

const Bitmap& Camera() {
    static const Bitmap picture = samples::PhotoPattern(6000, 4000);
    return picture;
}

const std::vector<std::uint8_t>& CameraJpeg() {
    static const std::vector<std::uint8_t> file = samples::EncodeJpeg(Camera(), {.quality = 90});
    return file;
}

void Stretch(benchmark::State& state, const Bitmap& source, int width, int height) {
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap picture = source;
        state.ResumeTiming();
        imaging::SmoothStretch(picture, width, height);
        benchmark::DoNotOptimize(picture.Data());
        state.PauseTiming();
        picture = Bitmap{};  // freeing the copy is not part of the work either
        state.ResumeTiming();
    }
    state.counters["source_mpixel"] = static_cast<double>(source.Width()) * source.Height() / 1e6;
}

void ShrinkTo1920x1280(benchmark::State& state) { Stretch(state, Camera(), 1920, 1280); }
void ShrinkToPreview267x178(benchmark::State& state) { Stretch(state, Camera(), 267, 178); }
void Enlarge800x600To1920x1440(benchmark::State& state) {
    static const Bitmap small = samples::PhotoPattern(800, 600);
    Stretch(state, small, 1920, 1440);
}

void DecodeJpeg6000x4000(benchmark::State& state) {
    const auto& file = CameraJpeg();
    for (auto _ : state) {
        Bitmap picture = imaging::DecodeJpeg(file, "camera.jpg");
        benchmark::DoNotOptimize(picture.Data());
    }
    state.counters["jpeg_mbyte"] = static_cast<double>(file.size()) / 1e6;
}

// Load, fit to a 1920 x 1080 screen (image-size correction), resample, write the BMP.
void RenderWallpaperJpeg6000x4000Fit(benchmark::State& state) {
    std::random_device seed;
    const auto folder = std::filesystem::temp_directory_path() / ("kelvane-bench-" + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "camera.jpg").string();
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(CameraJpeg().data()),
               static_cast<std::streamsize>(CameraJpeg().size()));
    imaging::RenderSettings settings;
    settings.screen = imaging::Size{1920, 1080};
    settings.mode = imaging::DisplayMode::Centre;
    settings.bmpSize = true;
    for (auto _ : state) {
        const auto render = imaging::RenderWallpaper(source, (folder / "Kelvane.bmp").string(), settings);
        benchmark::DoNotOptimize(render.written);
    }
    std::filesystem::remove_all(folder);
}

void Heavy(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

BENCHMARK(ShrinkTo1920x1280)->Apply(Heavy);
BENCHMARK(ShrinkToPreview267x178)->Apply(Heavy);
BENCHMARK(Enlarge800x600To1920x1440)->Apply(Heavy);
BENCHMARK(DecodeJpeg6000x4000)->Apply(Heavy);
BENCHMARK(RenderWallpaperJpeg6000x4000Fit)->Apply(Heavy);

}  // namespace
