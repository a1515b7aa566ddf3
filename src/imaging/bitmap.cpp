/*
 * Creates, moves, fills and compares bitmaps. Both sized constructors meet in the Unfilled one,
 * which checks the size before it allocates; the other then paints the buffer white. Pixel,
 * SetPixel and Fill translate between Rgb and the stored order blue, green, red, and the caller
 * keeps the coordinates inside the picture.
 */
#include "imaging/bitmap.h"

#include <cstring>
#include <string>
#include <utility>

#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

Bitmap::Bitmap(int width, int height) : Bitmap(width, height, Unfilled{}) { Fill(Rgb{255, 255, 255}); }

Bitmap::Bitmap(int width, int height, Unfilled) {
    // Multiplied in 64 bits: 20000 x 20000 gives 400,000,000, which is over 268,435,456 and
    // refused.
    if (width < 0 || height < 0 || std::int64_t{width} * height > kMaxPixels) {
        throw ImagingError(
            Phrase{messages::kBitmapTooLarge, {std::to_string(width), std::to_string(height)}});
    }
    width_ = width;
    height_ = height;
    pixels_ = PixelBuffer(RowBytes() * static_cast<std::size_t>(height));
}

// A defaulted move would copy the two sizes and leave the source claiming pixels it no longer
// holds.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    return *this;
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
    std::uint8_t* p = pixels_.Data();
    const std::size_t size = pixels_.Size();
    // Grey, white included, has three equal bytes, so one memset does for the whole buffer.
    if (colour.red == colour.green && colour.green == colour.blue) {
        // memset must not get a null pointer, even for 0 bytes.
        if (size != 0) {
            std::memset(p, colour.red, size);
        }
        return;
    }
    for (std::size_t i = 0; i < size; i += 3) {
        p[i] = colour.blue;
        p[i + 1] = colour.green;
        p[i + 2] = colour.red;
    }
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) {
        return false;
    }
    const std::size_t size = a.pixels_.Size();
    return size == 0 || std::memcmp(a.pixels_.Data(), b.pixels_.Data(), size) == 0;
}

}  // namespace imaging
