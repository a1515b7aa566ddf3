#include "bitmap.h"

#include <string>

#include "imaging_error.h"

namespace imaging {

Bitmap::Bitmap(int width, int height) {
    if (width < 0 || height < 0 || std::int64_t{width} * height > kMaxPixels) {
        throw ImagingError("画像の大きさ " + std::to_string(width) + " × " + std::to_string(height) +
                           " は扱えません（上限は 268,435,456 ピクセル）");
    }
    width_ = width;
    height_ = height;
    pixels_.assign(RowBytes() * static_cast<std::size_t>(height), 0xFF);
}

Rgb Bitmap::Pixel(int x, int y) const {
    const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
    return Rgb{p[2], p[1], p[0]};
}

void Bitmap::SetPixel(int x, int y, Rgb colour) {
    std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
}

void Bitmap::Fill(Rgb colour) {
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = colour.blue;
        pixels_[i + 1] = colour.green;
        pixels_[i + 2] = colour.red;
    }
}

}  // namespace imaging
