/*
 * Tells a picture's format from its first bytes, with the file name as a fallback, and builds the
 * errors that decoders report. FormatOfFile combines the two: it tries the signatures, which end
 * with a look at the ISO media brands, and consults the extension only when they find nothing. One
 * table of extensions serves both the lookup by name and the file mask, so the two cannot drift
 * apart.
 */
#include "imaging/codecs/picture_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

#ifdef _WIN32
// The dot is searched for together with the path separators, so that a dot in a folder name is not
// taken for the start of an extension.
constexpr const char* kNameDelimiters = ".\\/:";
#else
constexpr const char* kNameDelimiters = "./";
#endif

struct Extension {
    const char* text;
    PictureFormat format;
};

// The texts must be lower case and start with the dot, because FormatOfExtension compares them
// with a lowered suffix that includes it. The array size has to match the list: a larger one would
// leave entries with a null text.
constexpr std::array<Extension, 12> kExtensions{{
    {".jpg", PictureFormat::Jpeg},
    {".jpeg", PictureFormat::Jpeg},
    {".bmp", PictureFormat::Bmp},
    {".png", PictureFormat::Png},
    {".webp", PictureFormat::Webp},
    {".gif", PictureFormat::Gif},
    {".tif", PictureFormat::Tiff},
    {".tiff", PictureFormat::Tiff},
    {".heic", PictureFormat::Heif},
    {".heif", PictureFormat::Heif},
    {".avif", PictureFormat::Avif},
    {".jxl", PictureFormat::JpegXl},
}};

// The length is tested first, so memcmp stays within `bytes`; input too short for the text simply
// does not match.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// An ISO base media file (HEIF, AVIF): a "ftyp" box whose major or compatible brands say which.
PictureFormat FormatOfBrands(std::span<const std::uint8_t> start) {
    if (!StartsWith(start, 4, "ftyp")) {
        return PictureFormat::Unknown;
    }
    // The box size is big-endian. The match of "ftyp" at 4 has already proved that at least 8
    // bytes are there to read.
    const std::size_t boxSize = (std::size_t{start[0]} << 24) | (std::size_t{start[1]} << 16) |
                                (std::size_t{start[2]} << 8) | start[3];
    // Brands are read only as far as both the box and the bytes at hand reach. A box size below 12
    // leaves no room for a brand and gives Unknown.
    const std::size_t end = std::min(boxSize, start.size());
    bool heif = false;
    // The major brand at 8, the minor version at 12, compatible brands from 16.
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const std::string_view brand(reinterpret_cast<const char*>(start.data() + at), 4);
        // An AVIF brand decides at once, while a HEIF brand is only remembered: a file with major
        // brand "mif1" and a later "avif" is AVIF.
        if (brand == "avif" || brand == "avis") {
            return PictureFormat::Avif;
        }
        heif = heif || brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
               brand == "hevc" || brand == "hevx" || brand == "mif1" || brand == "msf1";
    }
    return heif ? PictureFormat::Heif : PictureFormat::Unknown;
}

}  // namespace

PictureFormat FormatOfSignature(std::span<const std::uint8_t> start) {
    using namespace std::string_view_literals;
    if (StartsWith(start, 0, "BM")) return PictureFormat::Bmp;
    if (StartsWith(start, 0, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
    if (StartsWith(start, 0, "\x89PNG\r\n\x1A\n"sv)) return PictureFormat::Png;
    // RIFF is a container for other kinds of file too, such as WAV, so the type at 8 must match as
    // well.
    if (StartsWith(start, 0, "RIFF") && StartsWith(start, 8, "WEBP")) return PictureFormat::Webp;
    if (StartsWith(start, 0, "GIF87a") || StartsWith(start, 0, "GIF89a")) return PictureFormat::Gif;
    // Little-endian and big-endian TIFF, with version 42 ('*') or, for BigTIFF, 43 ('+').
    if (StartsWith(start, 0, "II*\0"sv) || StartsWith(start, 0, "MM\0*"sv) ||
        StartsWith(start, 0, "II+\0"sv) || StartsWith(start, 0, "MM\0+"sv)) {
        return PictureFormat::Tiff;
    }
    // A bare codestream or the container's signature box. The sv suffix keeps the zero bytes: as a
    // plain C string the second text would have length 0 and match every file.
    if (StartsWith(start, 0, "\xFF\x0A"sv) || StartsWith(start, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv)) {
        return PictureFormat::JpegXl;
    }
    return FormatOfBrands(start);
}

PictureFormat FormatOfExtension(const std::string& path) {
    const std::size_t last = path.find_last_of(kNameDelimiters);
    // "a.b/photo" ends its search at the slash and has no extension; "photo.old.JPG" gives ".JPG".
    if (last == std::string::npos || path[last] != '.') {
        return PictureFormat::Unknown;
    }
    std::string extension = path.substr(last);
    for (char& c : extension) {
        // Only ASCII letters are lowered, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const Extension& known : kExtensions) {
        if (extension == known.text) {
            return known.format;
        }
    }
    return PictureFormat::Unknown;
}

PictureFormat FormatOfFile(std::span<const std::uint8_t> start, const std::string& path) {
    const PictureFormat format = FormatOfSignature(start);
    if (format != PictureFormat::Unknown) {
        return format;
    }
    const PictureFormat named = FormatOfExtension(path);
    if (named == PictureFormat::Unknown) {
        throw UnknownFormatError(path);
    }
    // With no known signature, "a.heic" holding an "ftyp" box of unfamiliar brands is accepted
    // here, "a.png" fails below with a wrong signature, and "a.txt" has already failed as unknown.
    if ((named == PictureFormat::Heif || named == PictureFormat::Avif) && StartsWith(start, 4, "ftyp")) {
        return named;
    }
    throw ReadFailure(named, path, Phrase{messages::kWrongSignature, {}});
}

std::string_view FormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Bmp:
            return "BMP";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Webp:
            return "WebP";
        case PictureFormat::Gif:
            return "GIF";
        case PictureFormat::Tiff:
            return "TIFF";
        case PictureFormat::Heif:
            return "HEIF";
        case PictureFormat::Avif:
            return "AVIF";
        case PictureFormat::JpegXl:
            return "JPEG XL";
        case PictureFormat::Unknown:
            break;
    }
    return messages::kPictureFormatName;
}

const std::string& ReadableMask() {
    // Built on the first call and kept, so the returned reference stays valid; it begins
    // "*.jpg;*.jpeg;*.bmp".
    static const std::string mask = [] {
        std::string joined;
        for (const Extension& known : kExtensions) {
            joined += (joined.empty() ? "*" : ";*") + std::string(known.text);
        }
        return joined;
    }();
    return mask;
}

// Returns the error instead of throwing it, so the throw stands in the caller.
ImagingError ReadFailure(PictureFormat format, const std::string& name, Phrase reason) {
    return ImagingError(messages::kCannotDecode, name, std::string(FormatName(format)), std::move(reason));
}

void CheckPixelCount(PictureFormat format, const std::string& name, std::int64_t width, std::int64_t height,
                     std::int64_t maxPixels) {
    if (width < 1 || height < 1) {
        throw ReadFailure(format, name,
                          {messages::kBadPictureSize, {std::to_string(width), std::to_string(height)}});
    }
    // Each side is compared before the product, so a huge side is refused without multiplying.
    // With a limit of 100, 10 x 10 passes and 11 x 10 does not.
    if (width > maxPixels || height > maxPixels || width * height > maxPixels) {
        throw ReadFailure(format, name,
                          {messages::kPictureTooLarge,
                           {std::to_string(width), std::to_string(height), std::to_string(maxPixels)}});
    }
}

ImagingError UnknownFormatError(const std::string& name) {
    return ImagingError(messages::kUnknownFormat, name);
}

}  // namespace imaging
