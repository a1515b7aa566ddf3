/*
 * Fills bitmaps with repeatable test content computed from coordinates and a seeded random engine.
 * The C++ standard fixes the number sequences of these engines, so a seed gives the same picture
 * wherever it runs. The order and number of draws are part of the result: one more draw changes
 * the pixels after it.
 */
#include "samples/patterns.h"

#include <algorithm>
#include <random>
#include <vector>

namespace samples {

using imaging::Bitmap;
using imaging::Rgb;

Bitmap PhotoPattern(int width, int height, std::uint32_t seed) {
    Bitmap picture(width, height);
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            // One draw per pixel, -4 to 4, shared by the three components.
            const int noise = static_cast<int>(random() % 9) - 4;
            // A checkerboard of 37 x 23 pixel cells, adding 0 or 24 to blue.
            const int wave = ((x / 37 + y / 23) % 2) * 24;
            row[3 * x] = static_cast<std::uint8_t>(
                std::clamp(255 * x / std::max(1, width - 1) / 2 + wave + noise, 0, 255));
            row[3 * x + 1] =
                static_cast<std::uint8_t>(std::clamp(255 * y / std::max(1, height - 1) + noise, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(200 - (x + y) % 160 + noise, 0, 255));
        }
    }
    return picture;
}

Bitmap NoisePattern(int width, int height, std::uint32_t seed) {
    Bitmap picture(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (std::size_t b = 0; b < picture.RowBytes(); ++b) {
            row[b] = static_cast<std::uint8_t>(random());
        }
    }
    return picture;
}

Bitmap FewColoursPattern(int width, int height, int colours, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Needs at least one colour, or the modulo below divides by zero.
    std::vector<Rgb> palette(static_cast<std::size_t>(colours));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Distinct by construction: the index is spread over the components.
        palette[i] = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(random()),
                         static_cast<std::uint8_t>(255 - i)};
    }
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs of equal colour, broken every few pixels, with some single pixels between.
            const auto index = random() % 5 == 0 ? random() : static_cast<std::uint32_t>((x / 4 + y) * 7);
            picture.SetPixel(x, y, palette[index % palette.size()]);
        }
    }
    return picture;
}

Bitmap Uniform(int width, int height, Rgb colour) {
    Bitmap picture(width, height);
    picture.Fill(colour);
    return picture;
}

}  // namespace samples
