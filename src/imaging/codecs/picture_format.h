#pragma once
// The picture formats the program reads, and how a file's format is told: by the first bytes of
// the file (its signature), so a PNG saved as ".jpg" still opens; by its extension only for a
// HEIF or AVIF file whose brand the signatures do not know.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "imaging/imaging_error.h"

namespace imaging {

enum class PictureFormat { Bmp, Jpeg, Png, Webp, Gif, Tiff, Heif, Avif, JpegXl, Unknown };

// The format whose signature `start` (the first bytes of a file, at least 32 when the file has
// them) begins with; Unknown when none.
PictureFormat FormatOfSignature(std::span<const std::uint8_t> start);

// The format of the file name's extension (without regard to case); Unknown when none.
PictureFormat FormatOfExtension(const std::string& path);

// The format the file at `path` is read as, told from its first bytes `start` before anything
// more is read: by its signature; when none matches, by its extension only for an ISO media file
// (HEIF, AVIF) whose brands are not among those known here. Throws ImagingError naming the file
// otherwise: its name says a format its first bytes do not show, or no format at all.
PictureFormat FormatOfFile(std::span<const std::uint8_t> start, const std::string& path);

// The name of the format in messages ("PNG", "JPEG XL").
std::string_view FormatName(PictureFormat format);

// Every extension the program reads, as a file-name mask ("*.bmp;*.jpg;...").
const std::string& ReadableMask();

// The error of every reading failure of the file `name` in `format`, for `reason` (a phrase of
// imaging_messages.h).
ImagingError ReadFailure(PictureFormat format, const std::string& name, Phrase reason);

// Throws ImagingError naming the file when a picture of width x height is over `maxPixels`
// (checked before its pixels are allocated).
void CheckPixelCount(PictureFormat format, const std::string& name, std::int64_t width, std::int64_t height,
                     std::int64_t maxPixels);

// The error for a file that no decoder knows: it names the file and the formats that can be read.
ImagingError UnknownFormatError(const std::string& name);

}  // namespace imaging
