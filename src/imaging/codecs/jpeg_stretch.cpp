/*
 * Decodes a JPEG either into a bitmap of its own size while a callback reads the rows, or through
 * the resampler into a bitmap of a chosen size. Both public functions read the header, allocate
 * the result from the sizes it leads to, and only then start decoding. The helpers report a failed
 * decode as false, and the public functions turn that into an exception.
 */
#include "imaging/codecs/jpeg_stretch.h"

#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jpeg_reader.h"
#include "imaging/codecs/jpeg_row_source.h"
#include "imaging/file_bytes.h"
#include "imaging/imaging_error.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch.h"
#include "imaging/resample/stretch_pipeline.h"
#include "imaging/resample/stretch_plan.h"

namespace imaging {

namespace {

// Decodes every row into `picture` (the picture's own size): no resampling.
bool DecodeInto(JpegReader& reader, Bitmap& picture) {
    while (reader.RowsRead() < picture.Height()) {
        std::uint8_t* row = picture.Row(reader.RowsRead());
        // A result of zero or less ends the loop as a failure; without this test RowsRead would
        // stop advancing and the loop would never end.
        if (reader.ReadRows(&row, 1) <= 0) {
            return false;
        }
    }
    return true;
}

bool DecodeAndStretch(JpegReader& reader, Bitmap& target) {
    const stretch::StretchPlan plan = stretch::MakeStretchPlan(
        reader.Width(), reader.Height(), target.Width(), target.Height(), ActiveSimdPath());
    // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, more than a 32-bit int
    // holds.
    if (ImagingThreads() >= 2 && std::int64_t{reader.Width()} * reader.Height() >= kPixelsForTwoThreads) {
        JpegPrefetchedRows rows(reader);
        const bool swept = stretch::Sweep(plan, rows, target, 0, target.Height());
        // Stop comes first so that it runs even when the sweep failed; with the operands swapped,
        // a failed sweep would skip it.
        return rows.Stop() && swept;
    }
    JpegPulledRows rows(reader);
    return stretch::Sweep(plan, rows, target, 0, target.Height());
}

}  // namespace

Bitmap ReadJpegFileAlongside(const std::string& path,
                             const std::function<void(Size, stretch::SourceRows&)>& alongside) {
    const FileHandle file = OpenFileForReading(path);
    JpegReader reader(file.get());
    ReadJpegHeader(reader, path, Bitmap::kMaxPixels);
    const Size size{reader.Width(), reader.Height()};
    Bitmap picture(size.width, size.height, Bitmap::Unfilled{});
    StartJpeg(reader, path);
    if (ImagingThreads() < 2) {
        // With one thread a damaged file throws here, before `alongside` has been called at all.
        if (!DecodeInto(reader, picture) || !reader.Finish()) throw JpegError(reader, path);
        stretch::BitmapRows rows(picture);
        alongside(size, rows);
        return picture;
    }
    bool decoded = false;
    {
        // Declared after `reader` and `picture` and confined to this block, so it is destroyed
        // before either of them, also when `alongside` throws, and before reader.Finish below.
        JpegWholeRows rows(reader, picture);
        alongside(size, rows);
        decoded = rows.Finish();
    }
    if (!decoded || !reader.Finish()) throw JpegError(reader, path);
    return picture;
}

StretchedPicture ReadJpegFileStretched(const std::string& path, const std::function<Size(Size)>& targetOf) {
    const FileHandle file = OpenFileForReading(path);
    JpegReader reader(file.get());
    ReadJpegHeader(reader, path, Bitmap::kMaxPixels);
    const Size loaded{reader.Width(), reader.Height()};
    const Size target = targetOf(loaded);
    // The size comes from the caller's function, so it is checked before a bitmap is allocated
    // from it.
    CheckTargetSize(target.width, target.height);
    Bitmap picture(target.width, target.height, Bitmap::Unfilled{});
    StartJpeg(reader, path);
    const bool decoded = target.width == loaded.width && target.height == loaded.height
                             ? DecodeInto(reader, picture)
                             : DecodeAndStretch(reader, picture);
    if (!decoded || !reader.Finish()) {
        throw JpegError(reader, path);
    }
    return StretchedPicture{std::move(picture), loaded};
}

}  // namespace imaging
