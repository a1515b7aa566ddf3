/*
 * Finds the orientation by walking raw bytes. JpegOrientation steps from segment to segment up to
 * the first one holding EXIF data and gives its payload to ExifOrientation, which reads the TIFF
 * header and searches the first directory. TiffBytes reads numbers in the byte order the header
 * names and leaves the bounds to its caller, who asks Has first. Data that does not fit ends in 1,
 * not in an error.
 */
#include "imaging/codecs/exif_orientation.h"

#include <cstring>

namespace imaging {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool Has(std::size_t at, std::size_t count) const {
        // Compares without adding `at` and `count`, whose sum could wrap. With 20 bytes, at 12 and
        // count 8 just fit; at 21 fails the first test before the subtraction could go below zero.
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    // Unchecked: both bytes must be known to exist.
    std::uint16_t U16(std::size_t at) const {
        const unsigned a = bytes_[at];
        const unsigned b = bytes_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
    }
    std::uint32_t U32(std::size_t at) const {
        // The more significant half comes first only in big-endian data. The little-endian bytes
        // 08 00 00 00 give high 0 and low 8, so 8.
        const std::uint32_t high = U16(bigEndian_ ? at : at + 2);
        const std::uint32_t low = U16(bigEndian_ ? at + 2 : at);
        return (high << 16) | low;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> exif) {
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) {
        // TIFF offsets count from the byte-order mark, so the prefix has to go before any offset
        // is used.
        exif = exif.subspan(6);
    }
    if (exif.size() < 8) {
        return 1;
    }
    bool bigEndian = false;
    if (std::memcmp(exif.data(), "MM\0*", 4) == 0) {
        bigEndian = true;
    } else if (std::memcmp(exif.data(), "II*\0", 4) != 0) {
        return 1;
    }
    const TiffBytes tiff(exif, bigEndian);
    // The minimum of 8 bytes tested above covers this read; the offset it gives may be anything
    // and is tested next.
    const std::size_t directory = tiff.U32(4);
    if (!tiff.Has(directory, 2)) {
        return 1;
    }
    const std::size_t entries = tiff.U16(directory);
    for (std::size_t k = 0; k < entries; ++k) {
        // Entries of 12 bytes follow the two-byte count: in a directory at 8, entry 2 starts at 8
        // + 2 + 24 = 34.
        const std::size_t entry = directory + 2 + 12 * k;
        if (!tiff.Has(entry, 12)) {
            return 1;
        }
        if (tiff.U16(entry) == kOrientationTag) {
            // A single SHORT is stored in the entry itself, in the first two bytes of its value
            // field. Another type or count would make the read at entry + 8 meaningless.
            if (tiff.U16(entry + 2) != kShortType || tiff.U32(entry + 4) != 1) {
                return 1;
            }
            const int value = tiff.U16(entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

int JpegOrientation(std::span<const std::uint8_t> start) {
    if (start.size() < 2 || start[0] != 0xFF || start[1] != 0xD8) {
        return 1;
    }
    std::size_t at = 2;
    while (at + 4 <= start.size()) {
        if (start[at] != 0xFF) {
            return 1;
        }
        const std::uint8_t marker = start[at + 1];
        if (marker == 0xFF) {  // fill byte
            // Moves one byte only, so that the second 0xFF is tried as the start of a marker.
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {  // the picture data, or the end: no EXIF before it
            return 1;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        // Big-endian in every JPEG, and it counts its own two bytes: 00 10 means 16, so a payload
        // of 14. Less than 2 would make payloadSize wrap.
        const std::size_t length = (std::size_t{start[at + 2]} << 8) | start[at + 3];
        if (length < 2) {
            return 1;
        }
        const std::size_t payload = at + 4;
        const std::size_t payloadSize = length - 2;
        if (marker == 0xE1 && payloadSize >= 6 && payload + 6 <= start.size() &&
            std::memcmp(start.data() + payload, "Exif\0\0", 6) == 0) {
            // `start` may end inside the segment; the directory is then searched as far as the
            // bytes go.
            const std::size_t available = std::min(payloadSize, start.size() - payload);
            return ExifOrientation(start.subspan(payload, available));
        }
        // May land past the end, which ends the loop. Each pass moves forward, so the walk cannot
        // hang.
        at = payload + payloadSize;
    }
    return 1;
}

}  // namespace imaging
