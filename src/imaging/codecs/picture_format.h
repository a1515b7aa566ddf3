#pragma once
// The picture formats the program reads, and how a file's format is told: by the first bytes of
// the file (its signature), and only when they match no format by its extension, so a PNG saved
// as ".jpg" still opens.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace imaging {

enum class PictureFormat { Bmp, Jpeg, Png, Webp, Gif, Tiff, Heif, Avif, JpegXl, Unknown };

// The format whose signature `start` (the first bytes of a file, at least 32 when the file has
// them) begins with; Unknown when none.
PictureFormat FormatOfSignature(std::span<const std::uint8_t> start);

// The format of the file name's extension (without regard to case); Unknown when none.
PictureFormat FormatOfExtension(const std::string& path);

// The name of the format in messages ("PNG", "JPEG XL").
std::string_view FormatName(PictureFormat format);

// Every extension the program reads, as a file-name mask ("*.bmp;*.jpg;...").
const std::string& ReadableMask();

// The message prefix of every reading failure of the file `name` in `format`.
std::string ReadFailure(PictureFormat format, const std::string& name);

// Throws ImagingError naming the file when a picture of width x height is over `maxPixels`
// (checked before its pixels are allocated).
void CheckPixelCount(PictureFormat format, const std::string& name, std::int64_t width, std::int64_t height,
                     std::int64_t maxPixels);

// The error for a file that no decoder knows: it names the file and the formats that can be read.
std::string UnknownFormatMessage(const std::string& name);

}  // namespace imaging
