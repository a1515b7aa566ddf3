// Our side of bench/compare: the CPU time of each job, one thread, REPS runs, on the pictures of
// make_bench_pictures. The JPEG decode runs beside libjpeg's own decode of the same file into a
// buffer kept from run to run, alternately, in the same process.
//   compare_timings FOLDER REPS
// Prints one line per job: its name and the CPU milliseconds of every run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>
// clang-format on

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/file_bytes.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch.h"

namespace {

using imaging::Bitmap;

using Samples = std::vector<double>;

double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Report(const std::string& name, const Samples& samples) {
    std::printf("%s", name.c_str());
    for (double milliseconds : samples) {
        std::printf(" %.3f", milliseconds);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Runs `work` once and adds its CPU time.
void Time(Samples& samples, const std::function<void()>& work) {
    const double start = CpuMilliseconds();
    work();
    samples.push_back(CpuMilliseconds() - start);
}

void Stretch(const std::string& name, const Bitmap& source, int width, int height, int reps) {
    Samples samples;
    for (int i = 0; i < reps; ++i) {
        Bitmap picture = source;
        Time(samples, [&] { imaging::SmoothStretch(picture, width, height); });
    }
    Report(name, samples);
}

// libjpeg with its default output, into one buffer for every run.
void LibjpegDecode(const std::vector<std::uint8_t>& file, std::vector<JSAMPLE>& buffer) {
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
}

void Decode(const std::vector<std::uint8_t>& file, int reps) {
    std::vector<JSAMPLE> buffer;
    LibjpegDecode(file, buffer);  // the buffer's pages are in place before the first timed run
    Samples ours;
    Samples libjpeg;
    for (int i = 0; i < reps; ++i) {
        Time(libjpeg, [&] { LibjpegDecode(file, buffer); });
        Time(ours, [&] {
            const Bitmap picture = imaging::DecodeJpeg(file, "camera.jpg");
            if (picture.Empty()) {
                std::abort();
            }
        });
    }
    Report("decode_ours", ours);
    Report("decode_libjpeg_reused_buffer", libjpeg);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: compare_timings FOLDER REPS\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int reps = std::max(1, std::stoi(argv[2]));
    try {
        const imaging::ImagingOverride oneThread(imaging::DetectedSimdPath(), 1);
        std::printf("# path %s\n", std::string(imaging::SimdPathName(imaging::DetectedSimdPath())).c_str());
        const Bitmap camera = imaging::ReadBmpFile(folder + "/camera.bmp");
        const Bitmap small = imaging::ReadBmpFile(folder + "/small.bmp");
        Stretch("shrink_1920x1280", camera, 1920, 1280, reps);
        Stretch("shrink_267x178", camera, 267, 178, reps);
        Stretch("enlarge_1920x1440", small, 1920, 1440, reps);
        Decode(imaging::ReadFileBytes(folder + "/camera.jpg"), reps);
    } catch (const std::exception& error) {
        std::cerr << "compare_timings: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
