#pragma once
// The bytes of a bitmap. Two things set it apart from a std::vector:
// - kReadSlack spare bytes follow the last byte, so that vector loads of the resampler may read a
//   little past the end of the last row (they never write there, and nothing compares them);
// - large buffers are placed on transparent huge pages where the system offers them: a fresh
//   24-megapixel picture then costs about 40 page faults instead of 18,000, which on a virtual
//   machine is the larger part of decoding it.
// The content of a new buffer is unspecified: the owner fills it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fileio/c_deleter.h"

namespace imaging {

class PixelBuffer {
public:
    static constexpr std::size_t kReadSlack = 64;

    PixelBuffer() = default;
    explicit PixelBuffer(std::size_t size);  // throws std::bad_alloc
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;  // leaves `other` empty
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer() = default;

    std::size_t Size() const { return size_; }
    std::uint8_t* Data() { return bytes_.get(); }
    const std::uint8_t* Data() const { return bytes_.get(); }

private:
    static void Free(std::uint8_t* bytes);
    std::unique_ptr<std::uint8_t, fileio::CDeleter<Free>> bytes_;
    std::size_t size_ = 0;
};

}  // namespace imaging
