/*
 * Writes BMP files byte by byte and predicts what a reader should get back from them.
 * EncodeBmpForm lays out the file header, info header, masks and palette at fixed offsets, then
 * appends the rows, either packed to a 4-byte stride or run-length coded. AsDecoded puts the
 * picture through the same mask arithmetic as the encoder, so a round trip can be compared
 * exactly. The palette is collected once and shared by the colour table and the row indices, which
 * keeps the two in step.
 */
#include "samples/bmp_forms.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace samples {

using imaging::Bitmap;
using imaging::Rgb;

namespace {

// The masks that both the encoder and AsDecoded use. The form's own masks count only with bit
// fields; otherwise 16 bits means 5-5-5 and other depths get 8-8-8.
std::array<std::uint32_t, 3> MasksOf(const BmpForm& form) {
    if (form.compression == 3) {
        return form.masks;
    }
    if (form.bitsPerPixel == 16) {
        return {0x7C00, 0x03E0, 0x001F};
    }
    return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

// The largest value the mask can hold, for a mask of adjacent bits: 0x03E0 >> 5 = 31. Zero is
// handled apart because countr_zero gives 32 for it, and a shift by 32 is undefined.
std::uint32_t MaskMaximum(std::uint32_t mask) { return mask == 0 ? 0 : mask >> std::countr_zero(mask); }

// The component value kept by `mask`, before and after the reader scales it back.
std::uint32_t ToMask(std::uint8_t value, std::uint32_t mask) {
    // Adding 127 before dividing by 255 rounds to nearest. With a 5-bit mask 200 becomes (200 * 31
    // + 127) / 255 = 24, and FromMask turns 24 into (24 * 255 + 15) / 31 = 197.
    const std::uint32_t most = MaskMaximum(mask);
    return most == 0 ? 0 : (value * most + 127) / 255;
}
std::uint8_t FromMask(std::uint32_t kept, std::uint32_t mask) {
    const std::uint64_t most = MaskMaximum(mask);
    return most == 0 ? 0 : static_cast<std::uint8_t>((kept * 255 + most / 2) / most);
}

std::vector<Rgb> PaletteOf(const Bitmap& picture, int bits) {
    std::vector<Rgb> palette;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgb colour = picture.Pixel(x, y);
            if (std::find(palette.begin(), palette.end(), colour) == palette.end()) {
                palette.push_back(colour);
            }
        }
    }
    // The limit is 2^bits colours, so 16 for 4 bits. Past this check an index fits its pixel
    // field.
    if (palette.size() > (std::size_t{1} << bits)) {
        throw std::invalid_argument("too many colours for the palette");
    }
    return palette;
}

// One palette index per pixel of row y. The palette must come from the same picture: a colour
// missing from it would give palette.size() as its index.
std::vector<std::uint8_t> Indices(const Bitmap& picture, int y, const std::vector<Rgb>& palette) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width()));
    for (int x = 0; x < picture.Width(); ++x) {
        row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
            std::find(palette.begin(), palette.end(), picture.Pixel(x, y)) - palette.begin());
    }
    return row;
}

// Codes one row as (count, index) pairs and literal stretches, without the end-of-line mark. The
// row 5 5 5 1 2 3 becomes 03 05, then 00 03 01 02 03 and a 00 as padding.
void AppendRle8Row(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row) {
    const std::size_t w = row.size();
    std::size_t i = 0;
    while (i < w) {
        std::size_t run = 1;
        // The count is stored in one byte, so longer runs are split at 255.
        while (i + run < w && run < 255 && row[i + run] == row[i]) {
            ++run;
        }
        if (run >= 2) {
            out.insert(out.end(), {static_cast<std::uint8_t>(run), row[i]});
            i += run;
            continue;
        }
        std::size_t j = i;
        // The literal stretch stops before the next equal pair, which the run branch then takes.
        // At i no pair starts, so j moves at least one pixel and the outer loop advances.
        while (j < w && j - i < 255 && !(j + 1 < w && row[j] == row[j + 1])) {
            ++j;
        }
        const std::size_t n = j - i;
        // After a zero byte, the values 0, 1 and 2 are escapes (end of line, end of picture,
        // delta), so a literal stretch needs at least 3 pixels. Shorter ones are written as runs
        // of one.
        if (n >= 3) {
            out.insert(out.end(), {0, static_cast<std::uint8_t>(n)});
            out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
                       row.begin() + static_cast<std::ptrdiff_t>(j));
            // Literal data is padded to an even number of bytes; the count does not include the
            // padding.
            if (n % 2 != 0) {
                out.push_back(0);
            }
        } else {
            for (std::size_t k = i; k < j; ++k) {
                out.insert(out.end(), {1, row[k]});
            }
        }
        i = j;
    }
}

// Codes one row with two pixels to a byte, so indices must be below 16. A run of five pixels of
// index 3 becomes 05 33.
void AppendRle4Row(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row) {
    const std::size_t w = row.size();
    std::size_t i = 0;
    while (i < w) {
        std::size_t run = 1;
        while (i + run < w && run < 255 && row[i + run] == row[i]) {
            ++run;
        }
        if (run >= 3) {
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(run), static_cast<std::uint8_t>(row[i] << 4 | row[i])});
            i += run;
            continue;
        }
        // An absolute run of up to 16 pixels (at least 3), or single pixels at a row's end.
        const std::size_t n = std::min<std::size_t>(16, w - i);
        if (n < 3) {
            for (std::size_t k = i; k < i + n; ++k) {
                out.insert(out.end(), {1, static_cast<std::uint8_t>(row[k] << 4)});
            }
        } else {
            out.insert(out.end(), {0, static_cast<std::uint8_t>(n)});
            std::size_t bytes = 0;
            for (std::size_t k = 0; k < n; k += 2, ++bytes) {
                // With an odd n the last byte has no second pixel, and its low half is zero.
                const std::uint8_t low = k + 1 < n ? row[i + k + 1] : 0;
                out.push_back(static_cast<std::uint8_t>(row[i + k] << 4 | low));
            }
            // Padding depends on the bytes, not the pixels: 5 pixels take 3 bytes and need one
            // more, while 16 pixels take 8 and need none.
            if (bytes % 2 != 0) {
                out.push_back(0);
            }
        }
        i += n;
    }
}

}  // namespace

// Low byte first. The bytes are overwritten in place, so the vector must already reach past at +
// 1.
void Put16(std::vector<std::uint8_t>& file, std::size_t at, std::uint16_t value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> EncodeBmpForm(const Bitmap& picture, const BmpForm& form) {
    const bool core = form.headerBytes == 12;
    const bool paletted = form.bitsPerPixel <= 8;
    const int w = picture.Width();
    const int h = picture.Height();
    const std::vector<Rgb> palette = paletted ? PaletteOf(picture, form.bitsPerPixel) : std::vector<Rgb>{};
    const std::size_t entryBytes = core ? 3 : 4;
    // The 12-byte header has no field for the number of colours, so its table has the full 2^bits
    // entries. Unused ones stay zero.
    const std::size_t paletteEntries =
        core && paletted ? std::size_t{1} << form.bitsPerPixel : palette.size();
    // With a 40-byte header the masks follow it as 12 extra bytes; larger headers contain them.
    // Either way they begin at 14 + 40 = 54.
    const std::size_t maskBytes = form.compression == 3 && form.headerBytes == 40 ? 12 : 0;
    // For example, 8 bits with a 40-byte header and 10 colours gives 14 + 40 + 0 + 10 * 4 = 94.
    const std::size_t dataOffset = 14 + form.headerBytes + maskBytes + paletteEntries * entryBytes;

    std::vector<std::uint8_t> file(dataOffset, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 10, static_cast<std::uint32_t>(dataOffset));
    Put32(file, 14, form.headerBytes);
    if (core) {
        Put16(file, 18, static_cast<std::uint16_t>(w));
        Put16(file, 20, static_cast<std::uint16_t>(h));
        Put16(file, 22, 1);
        Put16(file, 24, static_cast<std::uint16_t>(form.bitsPerPixel));
    } else {
        Put32(file, 18, static_cast<std::uint32_t>(w));
        // A negative height, stored in two's complement, tells the reader that the first stored
        // row is the top one.
        Put32(file, 22, static_cast<std::uint32_t>(form.topDown ? -h : h));
        Put16(file, 26, 1);
        Put16(file, 28, static_cast<std::uint16_t>(form.bitsPerPixel));
        Put32(file, 30, form.compression);
        Put32(file, 46, static_cast<std::uint32_t>(palette.size()));
        if (form.compression == 3) {
            for (std::size_t c = 0; c < 3; ++c) {
                Put32(file, 54 + 4 * c, form.masks[c]);
            }
        }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t at = 14 + form.headerBytes + maskBytes + i * entryBytes;
        // Entries are stored blue, green, red. The fourth byte of the longer entry keeps the zero
        // it was created with.
        file[at] = palette[i].blue;
        file[at + 1] = palette[i].green;
        file[at + 2] = palette[i].red;
    }

    const auto masks = MasksOf(form);
    for (int r = 0; r < h; ++r) {
        // Without topDown the rows are stored from the bottom up, so r = 0 is picture row h - 1.
        const int y = form.topDown ? r : h - 1 - r;
        if (form.compression == 1 || form.compression == 2) {
            const auto indices = Indices(picture, y, palette);
            form.compression == 1 ? AppendRle8Row(file, indices) : AppendRle4Row(file, indices);
            // The last row gets only the end-of-picture mark 00 01; rows before it get 00 00.
            file.insert(file.end(),
                        {0, static_cast<std::uint8_t>(r + 1 == h ? 1 : 0)});  // end of line / picture
            continue;
        }
        // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31)
        // / 32 * 4 = 16 bytes.
        const std::size_t stride =
            (static_cast<std::size_t>(w) * static_cast<std::size_t>(form.bitsPerPixel) + 31) / 32 * 4;
        const std::size_t start = file.size();
        file.resize(start + stride, 0);
        // Taken after the resize, which may move the vector's storage. The new bytes are zero, as
        // the OR in the 1- and 4-bit cases and the row padding need.
        std::uint8_t* out = file.data() + start;
        const auto indices = paletted ? Indices(picture, y, palette) : std::vector<std::uint8_t>{};
        for (int x = 0; x < w; ++x) {
            const Rgb c = picture.Pixel(x, y);
            switch (form.bitsPerPixel) {
                case 1:
                    // The leftmost pixel goes into the highest bit: x = 0 shifts by 7, x = 7 by 0.
                    out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | indices[static_cast<std::size_t>(x)]
                                                                            << (7 - x % 8));
                    break;
                case 4:
                    out[x / 2] = static_cast<std::uint8_t>(out[x / 2] | indices[static_cast<std::size_t>(x)]
                                                                            << (x % 2 == 0 ? 4 : 0));
                    break;
                case 8:
                    out[x] = indices[static_cast<std::size_t>(x)];
                    break;
                case 24:
                    out[3 * x] = c.blue;
                    out[3 * x + 1] = c.green;
                    out[3 * x + 2] = c.red;
                    break;
                default: {
                    // A zero mask is replaced by 1 inside countr_zero, so the shift is 0 instead
                    // of 32. Full red in 5-5-5 gives 31 << 10 = 0x7C00.
                    const std::uint32_t value =
                        ToMask(c.red, masks[0]) << std::countr_zero(masks[0] | (masks[0] == 0)) |
                        ToMask(c.green, masks[1]) << std::countr_zero(masks[1] | (masks[1] == 0)) |
                        ToMask(c.blue, masks[2]) << std::countr_zero(masks[2] | (masks[2] == 0));
                    for (int b = 0; b < form.bitsPerPixel / 8; ++b) {
                        out[x * form.bitsPerPixel / 8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
                    }
                    break;
                }
            }
        }
    }
    // Written last because the length of run-length coded rows is known only once they are
    // appended.
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

Bitmap AsDecoded(const Bitmap& picture, const BmpForm& form) {
    // Palette and 24-bit forms store the components whole, so the picture comes back unchanged.
    if (form.bitsPerPixel != 16 && form.bitsPerPixel != 32) {
        return picture;
    }
    const auto masks = MasksOf(form);
    Bitmap decoded = picture;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgb c = picture.Pixel(x, y);
            decoded.SetPixel(x, y,
                             Rgb{FromMask(ToMask(c.red, masks[0]), masks[0]),
                                 FromMask(ToMask(c.green, masks[1]), masks[1]),
                                 FromMask(ToMask(c.blue, masks[2]), masks[2])});
        }
    }
    return decoded;
}

}  // namespace samples
