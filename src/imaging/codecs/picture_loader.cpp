/*
 * Loads a picture file whole, stretched, cropped or beside a callback, and picks for each the
 * cheapest path its format and orientation allow. Every call first reads the start of the file to
 * learn the format; the decoder then opens or reads the file again by its path. Upright JPEGs go
 * to their own combined routines, and upright PNG and TIFF rows can go straight into the
 * resampler. Everything else is decoded whole, turned and then processed as a bitmap.
 */
#include "imaging/codecs/picture_loader.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "imaging/codecs/avif_decoder.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/exif_orientation.h"
#include "imaging/codecs/gif_decoder.h"
#include "imaging/codecs/heif_decoder.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jxl_decoder.h"
#include "imaging/codecs/picture_size.h"
#include "imaging/codecs/png_decoder.h"
#include "imaging/codecs/row_decoder.h"
#include "imaging/codecs/tiff_decoder.h"
#include "imaging/codecs/webp_decoder.h"
#include "imaging/file_bytes.h"
#include "imaging/geometry/orientation.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

namespace {

// The first bytes of a file: its signature and, for a JPEG, the segments before the picture
// data, among them the EXIF one (at most 64 KiB).
constexpr std::size_t kHeadBytes = std::size_t{128} << 10;

// The head is kept beside the format because the JPEG orientation and some header sizes are read
// from it later.
struct Identified {
    PictureFormat format = PictureFormat::Unknown;
    std::vector<std::uint8_t> head;
};

// Telling the format needs only the signature.
constexpr std::size_t kSignatureBytes = 64;

// The format is told from the first bytes, before the rest of the file is read.
Identified Identify(const std::string& path, std::size_t headBytes) {
    const FileHandle file = OpenFileForReading(path);
    Identified identified;
    identified.head.resize(headBytes);
    const std::size_t read = std::fread(identified.head.data(), 1, headBytes, file.get());
    // A short read is normal for a small file; only the stream's error flag makes it a failure.
    if (std::ferror(file.get())) {
        throw ImagingError(messages::kCannotRead, path);
    }
    // Cut to what was read before the format is told, or the zeros from the first resize would
    // pass for file content.
    identified.head.resize(read);
    identified.format = FormatOfFile(identified.head, path);
    return identified;
}

bool GivesRows(PictureFormat format) { return format == PictureFormat::Png || format == PictureFormat::Tiff; }

// Whatever is not PNG is opened as TIFF, so callers must have ruled out the other formats.
std::unique_ptr<RowDecoder> OpenRows(PictureFormat format, std::span<const std::uint8_t> file,
                                     const std::string& path) {
    return format == PictureFormat::Png ? OpenPng(file, path) : OpenTiff(file, path);
}

DecodedPicture DecodeWhole(PictureFormat format, std::span<const std::uint8_t> file,
                           const std::string& path) {
    switch (format) {
        case PictureFormat::Webp:
            return DecodeWebp(file, path);
        case PictureFormat::Gif:
            return DecodeGif(file, path);
        case PictureFormat::Heif:
            return DecodeHeif(file, path, format);
        case PictureFormat::Avif:
            return DecodeAvif(file, path);
        case PictureFormat::JpegXl:
            return DecodeJxl(file, path);
        // Only PNG and TIFF get here: Load handles BMP and JPEG itself, and FormatOfFile throws
        // rather than return Unknown.
        default:
            break;
    }
    std::unique_ptr<RowDecoder> rows = OpenRows(format, file, path);
    Bitmap picture = DecodeAllRows(*rows);
    return DecodedPicture{std::move(picture), rows->Orientation()};
}

Bitmap Load(const Identified& identified, const std::string& path) {
    if (identified.format == PictureFormat::Bmp) {
        // BMP returns early, as no orientation is applied to it.
        return ReadBmpFile(path);
    }
    DecodedPicture decoded;
    if (identified.format == PictureFormat::Jpeg) {
        // The pixels come from the file at `path`, the orientation from the head already in
        // memory.
        decoded = DecodedPicture{ReadJpegFile(path), JpegOrientation(identified.head)};
    } else {
        const std::vector<std::uint8_t> file = ReadFileBytes(path);
        decoded = DecodeWhole(identified.format, file, path);
    }
    ApplyOrientation(decoded.picture, decoded.orientation);
    // A member is not moved implicitly on return, so without std::move this would ask for a copy
    // of the bitmap.
    return std::move(decoded.picture);
}

StretchedPicture StretchWhole(Bitmap picture, const std::function<Size(Size)>& targetOf) {
    StretchedPicture stretched{std::move(picture), Size{}};
    // Measured on the member, since `picture` has been moved from, and before SmoothStretch
    // changes the bitmap in place.
    stretched.loaded = Size{stretched.picture.Width(), stretched.picture.Height()};
    const Size target = targetOf(stretched.loaded);
    SmoothStretch(stretched.picture, target.width, target.height);
    return stretched;
}

}  // namespace

PictureFormat PictureFormatOf(const std::string& path) { return Identify(path, kSignatureBytes).format; }

Size ReadPictureSize(const std::string& path) {
    // The long head is needed here: a JPEG's EXIF segment may lie well past the 64 bytes that are
    // enough to tell the format.
    const Identified identified = Identify(path, kHeadBytes);
    return ShownSizeFromHeader(identified.format, identified.head, path);
}

Bitmap LoadPicture(const std::string& path) { return Load(Identify(path, kHeadBytes), path); }

Bitmap LoadPictureAlongside(const std::string& path,
                            const std::function<void(Size, stretch::SourceRows&)>& alongside) {
    const Identified identified = Identify(path, kHeadBytes);
    // The format is tested first, so that only a JPEG's head is searched for an orientation. Other
    // values than 1 need the whole picture before it can be turned.
    if (identified.format == PictureFormat::Jpeg && JpegOrientation(identified.head) == 1) {
        return ReadJpegFileAlongside(path, alongside);
    }
    Bitmap picture = Load(identified, path);
    // The rows refer to `picture`, which therefore must stay in place until `alongside` has
    // returned.
    stretch::BitmapRows rows(picture);
    alongside(Size{picture.Width(), picture.Height()}, rows);
    return picture;
}

StretchedPicture LoadPictureStretched(const std::string& path, const std::function<Size(Size)>& targetOf) {
    const Identified identified = Identify(path, kHeadBytes);
    if (identified.format == PictureFormat::Jpeg && JpegOrientation(identified.head) == 1) {
        return ReadJpegFileStretched(path, targetOf);
    }
    if (!GivesRows(identified.format)) {
        return StretchWhole(Load(identified, path), targetOf);
    }
    // OpenRows gets only a span of these bytes, so `file` is declared before `rows` and outlives
    // the decoder.
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    const std::unique_ptr<RowDecoder> rows = OpenRows(identified.format, file, path);
    // A turned picture cannot be resampled row by row as it is decoded: after a quarter turn, for
    // instance, a stored row is a column of the result. It is decoded whole and turned first, so
    // `targetOf` sees the size as shown.
    if (rows->Orientation() != 1) {
        Bitmap picture = DecodeAllRows(*rows);
        ApplyOrientation(picture, rows->Orientation());
        return StretchWhole(std::move(picture), targetOf);
    }
    const Size loaded = rows->StoredSize();
    const Size target = targetOf(loaded);
    // The caller's function may return any size, so it is checked before decoding starts.
    CheckTargetSize(target.width, target.height);
    return StretchedPicture{DecodeRowsStretched(*rows, target), loaded};
}

CroppedPicture LoadPictureCropped(const std::string& path, Size screen, DisplayMode mode) {
    const Identified identified = Identify(path, kHeadBytes);
    // Only a JPEG that needs no turning can be cut while it decodes.
    if (identified.format == PictureFormat::Jpeg && JpegOrientation(identified.head) == 1) {
        return ReadJpegFileCropped(path, screen, mode);
    }
    CroppedPicture cropped{Load(identified, path), Size{}};
    // The full size is noted before CropToScreen cuts the bitmap down.
    cropped.loaded = Size{cropped.picture.Width(), cropped.picture.Height()};
    CropToScreen(cropped.picture, screen, mode);
    return cropped;
}

}  // namespace imaging
