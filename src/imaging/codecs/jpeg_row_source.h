#pragma once
// The rows of a JPEG as the resampler's source (stretch::SourceRows), decoded into a small ring
// of rows as the sweep asks for them, so that the whole picture is never held:
// - JpegPulledRows decodes on the sweep's own thread, when a row is asked for;
// - JpegPrefetchedRows decodes on a second thread, ahead of the sweep, so that decoding and
//   resampling overlap.
// - JpegWholeRows decodes the whole picture on a second thread, keeping every row, so that
//   sweeps can follow the decoding and read any row again after it.
// All give the rows of JpegReader (blue, green, red); a decoding error makes Row() return null
// and leaves libjpeg's message in the reader.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/codecs/jpeg_reader.h"
#include "imaging/resample/stretch_pipeline.h"

namespace imaging {

// Rows of the picture in `capacity` slots, row y in slot y % capacity, each followed by the
// read slack the resampler's kernels may touch.
class RowRing {
public:
    RowRing(int width, int capacity);
    std::uint8_t* Slot(int y);
    int Capacity() const { return capacity_; }

private:
    std::size_t stride_;
    int capacity_;
    std::vector<std::uint8_t> storage_;
};

class JpegPulledRows : public stretch::SourceRows {
public:
    // `reader` has been started; it is used from the caller's thread only.
    explicit JpegPulledRows(JpegReader& reader);
    const std::uint8_t* Row(int y) override;

private:
    JpegReader& reader_;
    RowRing ring_;
    int highest_ = -1;
};

class JpegPrefetchedRows : public stretch::SourceRows {
public:
    // Starts decoding on a second thread; `reader` has been started and belongs to that thread
    // until Stop() returns.
    explicit JpegPrefetchedRows(JpegReader& reader);
    ~JpegPrefetchedRows() override;
    JpegPrefetchedRows(const JpegPrefetchedRows&) = delete;
    JpegPrefetchedRows& operator=(const JpegPrefetchedRows&) = delete;

    const std::uint8_t* Row(int y) override;
    // Ends the decoding thread (abandoning what is left) and waits for it; true when every row
    // was decoded without an error. The reader is the caller's again.
    bool Stop();

private:
    void Decode();

    JpegReader& reader_;
    const int height_;
    RowRing ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int decoded_ = 0;     // rows [0, decoded_) are in the ring
    int lowestKept_ = 0;  // rows below this are no longer needed by the sweep
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class JpegWholeRows : public stretch::SourceRows {
public:
    // Starts decoding into `picture` (of the reader's size) on a second thread; `reader` has been
    // started, and it and the rows not yet given out belong to that thread until Finish() returns.
    JpegWholeRows(JpegReader& reader, Bitmap& picture);
    ~JpegWholeRows() override;
    JpegWholeRows(const JpegWholeRows&) = delete;
    JpegWholeRows& operator=(const JpegWholeRows&) = delete;

    const std::uint8_t* Row(int y) override;
    bool KeepsEveryRow() const override { return true; }
    // Waits until every row is decoded, or the decoding failed; true when every row was decoded.
    // The reader is the caller's again.
    bool Finish();

private:
    void Decode();

    JpegReader& reader_;
    Bitmap& picture_;
    std::atomic<int> decoded_{0};  // rows [0, decoded_) are in the picture
    std::mutex mutex_;
    std::condition_variable changed_;
    int awaited_ = -1;  // the row a waiting sweep is woken for; -1 when none waits
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace imaging
