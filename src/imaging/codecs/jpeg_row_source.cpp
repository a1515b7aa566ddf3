#include "imaging/codecs/jpeg_row_source.h"

#include <algorithm>

namespace imaging {

namespace {

// The sweep keeps using the kKeptRows rows up to the highest it asked for; the rest of the
// ring is room for the decoder: a little when it decodes on demand, more when it works ahead.
constexpr int kPulledCapacity = stretch::SourceRows::kKeptRows + kJpegRowsPerRead;
constexpr int kPrefetchedCapacity = stretch::SourceRows::kKeptRows + 4 * kJpegRowsPerRead;

// Reads up to `count` rows from row `first` into their slots; returns how many, or -1.
int ReadInto(JpegReader& reader, RowRing& ring, int first, int count) {
    std::uint8_t* rows[kJpegRowsPerRead];
    count = std::min(count, kJpegRowsPerRead);
    for (int k = 0; k < count; ++k) {
        rows[k] = ring.Slot(first + k);
    }
    return reader.ReadRows(rows, count);
}

}  // namespace

RowRing::RowRing(int width, int capacity)
    : stride_(static_cast<std::size_t>(width) * 3 + PixelBuffer::kReadSlack),
      capacity_(capacity),
      storage_(stride_ * static_cast<std::size_t>(capacity)) {}

std::uint8_t* RowRing::Slot(int y) {
    return storage_.data() + static_cast<std::size_t>(y % capacity_) * stride_;
}

JpegPulledRows::JpegPulledRows(JpegReader& reader)
    : reader_(reader), ring_(reader.Width(), kPulledCapacity) {}

const std::uint8_t* JpegPulledRows::Row(int y) {
    highest_ = std::max(highest_, y);
    const int lowestKept = highest_ - kKeptRows + 1;
    while (reader_.RowsRead() <= y) {
        const int next = reader_.RowsRead();
        // Slots of rows below lowestKept are free again.
        const int room = lowestKept + ring_.Capacity() - next;
        if (ReadInto(reader_, ring_, next, std::min(room, reader_.Height() - next)) <= 0) {
            return nullptr;
        }
    }
    return ring_.Slot(y);
}

JpegPrefetchedRows::JpegPrefetchedRows(JpegReader& reader)
    : reader_(reader), height_(reader.Height()), ring_(reader.Width(), kPrefetchedCapacity) {
    thread_ = std::thread([this] { Decode(); });
}

JpegPrefetchedRows::~JpegPrefetchedRows() { Stop(); }

void JpegPrefetchedRows::Decode() {
    std::unique_lock lock(mutex_);
    while (decoded_ < height_ && !stopping_) {
        changed_.wait(lock, [this] { return stopping_ || decoded_ < lowestKept_ + ring_.Capacity(); });
        if (stopping_) {
            break;
        }
        const int first = decoded_;
        const int room = std::min(lowestKept_ + ring_.Capacity() - first, height_ - first);
        lock.unlock();
        // The slots written here hold rows the sweep no longer reads, nor will until published.
        const int got = ReadInto(reader_, ring_, first, room);
        lock.lock();
        if (got <= 0) {
            failed_ = true;
        } else {
            decoded_ += got;
        }
        changed_.notify_all();
        if (failed_) {
            break;
        }
    }
}

const std::uint8_t* JpegPrefetchedRows::Row(int y) {
    std::unique_lock lock(mutex_);
    const int lowestKept = std::max(lowestKept_, y - kKeptRows + 1);
    if (lowestKept != lowestKept_) {
        lowestKept_ = lowestKept;
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return failed_ || decoded_ > y; });
    return decoded_ > y ? ring_.Slot(y) : nullptr;
}

bool JpegPrefetchedRows::Stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    return !failed_ && decoded_ == height_;
}

JpegWholeRows::JpegWholeRows(JpegReader& reader, Bitmap& picture) : reader_(reader), picture_(picture) {
    thread_ = std::thread([this] { Decode(); });
}

JpegWholeRows::~JpegWholeRows() {
    // A sweep that ended early (an exception) leaves the rest of the picture undecoded.
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Finish();
}

void JpegWholeRows::Decode() {
    const int height = picture_.Height();
    for (int first = 0; first < height;) {
        const int count = std::min(kJpegRowsPerRead, height - first);
        std::uint8_t* rows[kJpegRowsPerRead];
        for (int k = 0; k < count; ++k) {
            rows[k] = picture_.Row(first + k);
        }
        const int got = reader_.ReadRows(rows, count);
        std::lock_guard lock(mutex_);
        if (got <= 0) {
            failed_ = true;
        } else {
            first += got;
            decoded_.store(first, std::memory_order_release);
        }
        if (failed_ || (awaited_ >= 0 && first > awaited_)) changed_.notify_all();
        if (failed_ || stopping_) return;
    }
}

const std::uint8_t* JpegWholeRows::Row(int y) {
    if (decoded_.load(std::memory_order_acquire) > y) return picture_.Row(y);
    std::unique_lock lock(mutex_);
    // A sweep is quicker than the decoder and would wait for nearly every row; woken for a batch
    // instead, it waits a few times only, which counts on a busy machine, where each wake-up may
    // wait for its turn on a core.
    constexpr int kRowsPerWake = 256;
    awaited_ = std::min(y + kRowsPerWake, picture_.Height()) - 1;
    changed_.wait(lock, [&] { return failed_ || decoded_.load(std::memory_order_acquire) > awaited_; });
    awaited_ = -1;
    return decoded_.load(std::memory_order_acquire) > y ? picture_.Row(y) : nullptr;
}

bool JpegWholeRows::Finish() {
    if (thread_.joinable()) thread_.join();
    return !failed_ && decoded_ == picture_.Height();
}

}  // namespace imaging
