#pragma once
// A 24-bit picture: rows of width x 3 bytes in the order blue, green, red, top row first,
// no padding between rows. A new bitmap is white. Sizes are signed 32-bit pixel counts;
// the pixel count is capped (kMaxPixels) so that no size check elsewhere can overflow.
// The storage ends with PixelBuffer::kReadSlack spare bytes that vector loads may read.

#include <cstdint>

#include "imaging/pixel_buffer.h"

namespace imaging {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Bitmap {
public:
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

    // Marks the constructor for producers that write every byte themselves (a decoder, the
    // resampler): the white fill of a new bitmap would only be overwritten.
    struct Unfilled {};

    Bitmap() = default;
    // A white bitmap; throws ImagingError when the size is negative or above kMaxPixels.
    Bitmap(int width, int height);
    // A bitmap of unspecified content that the caller fills completely; the same checks.
    Bitmap(int width, int height, Unfilled);

    Bitmap(const Bitmap&) = default;
    Bitmap& operator=(const Bitmap&) = default;
    // A bitmap moved from is empty (0 x 0).
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 3; }

    std::uint8_t* Row(int y) { return pixels_.Data() + static_cast<std::size_t>(y) * RowBytes(); }
    const std::uint8_t* Row(int y) const { return pixels_.Data() + static_cast<std::size_t>(y) * RowBytes(); }
    std::uint8_t* Data() { return pixels_.Data(); }
    const std::uint8_t* Data() const { return pixels_.Data(); }

    Rgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, Rgb colour);
    void Fill(Rgb colour);

    // Equal sizes and equal pixels.
    friend bool operator==(const Bitmap& a, const Bitmap& b);

private:
    int width_ = 0;
    int height_ = 0;
    PixelBuffer pixels_;
};

}  // namespace imaging
