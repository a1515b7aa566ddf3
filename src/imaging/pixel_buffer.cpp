#include "imaging/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace imaging {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::uint8_t* Allocate(std::size_t size) {
    const std::size_t bytes = size + PixelBuffer::kReadSlack;
    void* memory = nullptr;
#ifdef __linux__
    if (bytes >= kHugePage) {
        // Whole huge pages, aligned to one, so that every page of the buffer can be a huge one.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        memory = std::aligned_alloc(kHugePage, rounded);
        if (memory != nullptr) {
            ::madvise(memory, rounded, MADV_HUGEPAGE);  // only advice: failure changes nothing
        }
    }
#endif
    if (memory == nullptr) {
        memory = std::malloc(bytes);
    }
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    // The slack is read, never used: defined bytes keep memory checkers quiet.
    std::memset(static_cast<std::uint8_t*>(memory) + size, 0, PixelBuffer::kReadSlack);
    return static_cast<std::uint8_t*>(memory);
}

}  // namespace

void PixelBuffer::Free(std::uint8_t* bytes) { std::free(bytes); }

PixelBuffer::PixelBuffer(std::size_t size) : bytes_(Allocate(size)), size_(size) {}

PixelBuffer::PixelBuffer(const PixelBuffer& other) {
    if (other.bytes_) {
        bytes_.reset(Allocate(other.size_));
        size_ = other.size_;
        std::memcpy(bytes_.get(), other.bytes_.get(), size_);
    }
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    if (this != &other) {
        PixelBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

}  // namespace imaging
