// Writes the pictures bench/compare measures on into a folder: a camera-sized photo-like picture
// (6000 x 4000) and a small one (800 x 600), each as a JPEG (quality 90, 4:2:0) and a BMP.
//   make_bench_pictures FOLDER

#include <filesystem>
#include <fstream>
#include <iostream>

#include "imaging/codecs/bmp_writer.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"

namespace {

void Write(const std::filesystem::path& folder, const std::string& name, int width, int height) {
    const imaging::Bitmap picture = samples::PhotoPattern(width, height);
    const std::vector<std::uint8_t> jpeg = samples::EncodeJpeg(picture, {.quality = 90});
    std::ofstream((folder / (name + ".jpg")).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    imaging::WriteBmpFile(picture, (folder / (name + ".bmp")).string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_bench_pictures FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    Write(folder, "camera", 6000, 4000);
    Write(folder, "small", 800, 600);
    return 0;
}
