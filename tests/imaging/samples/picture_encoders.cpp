/*
 * Makes PNG, WebP, GIF, TIFF, AVIF, HEIF and JPEG XL files in memory by driving the usual library
 * for each format. The GIF encoders read bitmaps and build their own colour tables; the others
 * take a Raster of interleaved samples, which RasterOf can make from a Bitmap. Library results
 * pass through Require, which turns a failure into an exception. One small EXIF block from
 * ExifWithOrientation serves JPEG, PNG and WebP alike. The GIF and HEIF libraries deliver output
 * through callbacks that append to a vector, while TIFF goes through a temporary file.
 */
#include "samples/picture_encoders.h"

#include <avif/avif.h>
#include <gif_lib.h>
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <spng.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace samples {

namespace {

// Throws with the name of the failing step, as in "sample encoder failed: png encode". Callers put
// the library call itself into the argument, so the check must stay in every build, unlike an
// assert.
void Require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("sample encoder failed: ") + what);
    }
}

// Keeps the low byte of each sample, so it suits only rasters whose samples are at most 255; 300
// would become 44.
std::vector<std::uint8_t> Bytes8(const Raster& raster) {
    std::vector<std::uint8_t> bytes(raster.samples.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<std::uint8_t>(raster.samples[k]);
    }
    return bytes;
}

}  // namespace

// An empty alpha gives three channels. Otherwise alpha must hold one byte per pixel, row by row
// from the top.
Raster RasterOf(const imaging::Bitmap& picture, const std::vector<std::uint8_t>& alpha) {
    Raster raster{picture.Width(), picture.Height(), alpha.empty() ? 3 : 4, 8, {}};
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const imaging::Rgb c = picture.Pixel(x, y);
            raster.samples.insert(raster.samples.end(), {c.red, c.green, c.blue});
            if (!alpha.empty()) {
                // Row-major index: in a picture 10 wide, pixel (3, 2) takes alpha[2 * 10 + 3] =
                // alpha[23].
                raster.samples.push_back(alpha[static_cast<std::size_t>(y) * picture.Width() + x]);
            }
        }
    }
    return raster;
}

// Builds a complete 26-byte TIFF block: 8 bytes of header, 2 for the entry count, 12 for the entry
// and 4 zeros that say no directory follows. The value is stored in the entry itself because a
// SHORT fits its 4-byte value field. The orientation is written as given, without a range check.
std::vector<std::uint8_t> ExifWithOrientation(int orientation) {
    // Little-endian header, the directory at 8 with one entry: orientation, SHORT, count 1.
    return {'I',
            'I',
            42,
            0,
            8,
            0,
            0,
            0,
            1,
            0,
            0x12,
            0x01,
            3,
            0,
            1,
            0,
            0,
            0,
            static_cast<std::uint8_t>(orientation),
            0,
            0,
            0,
            0,
            0,
            0,
            0};
}

// Puts an APP1 segment directly behind the two-byte start marker and copies the rest of the file
// after it. The input must have at least those two bytes; the compressed data is not touched.
std::vector<std::uint8_t> WithJpegOrientation(const std::vector<std::uint8_t>& jpeg, int orientation) {
    // These six bytes mark an APP1 segment as EXIF; the TIFF block starts right after them.
    std::vector<std::uint8_t> payload{'E', 'x', 'i', 'f', 0, 0};
    const std::vector<std::uint8_t> exif = ExifWithOrientation(orientation);
    payload.insert(payload.end(), exif.begin(), exif.end());
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // high byte first as 00 22.
    const std::size_t length = payload.size() + 2;
    std::vector<std::uint8_t> file(jpeg.begin(), jpeg.begin() + 2);
    // One byte at a time: GCC 12 at -O3 reports a list insert here as a copy out of bounds.
    for (const std::uint8_t byte :
         {std::uint8_t{0xFF}, std::uint8_t{0xE1}, static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length)})
        file.push_back(byte);
    file.insert(file.end(), payload.begin(), payload.end());
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

std::vector<std::uint8_t> EncodePng(const Raster& raster, const PngForm& form) {
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    // Makes spng collect the file in a buffer of its own, fetched at the end with
    // spng_get_png_buffer.
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    // Indexed by the channel count: 1 is grey, 2 grey with alpha, 3 RGB and 4 RGBA. Entry 0 only
    // fills the place of a count that does not occur.
    constexpr std::uint8_t kColourTypes[] = {0, 0, 4, 2, 6};
    spng_ihdr header{static_cast<std::uint32_t>(raster.width),
                     static_cast<std::uint32_t>(raster.height),
                     static_cast<std::uint8_t>(raster.bits),
                     kColourTypes[raster.channels],
                     0,
                     0,
                     static_cast<std::uint8_t>(form.interlaced ? 1 : 0)};
    std::vector<std::uint8_t> image;
    if (form.palette) {
        // Indexes into a table of the colours in order of first appearance.
        header.color_type = 3;
        spng_plte table{};
        std::map<std::uint32_t, std::uint8_t> indexes;
        // Steps through whole RGB pixels, so the palette form needs three channels of 8 bits and
        // at most 256 different colours, since an index is one byte.
        for (std::size_t k = 0; k < raster.samples.size(); k += 3) {
            const std::uint32_t key =
                (raster.samples[k] << 16) | (raster.samples[k + 1] << 8) | raster.samples[k + 2];
            // emplace changes nothing when the colour is already known. The size is read before
            // the insertion, so the first new colour gets 0 and the next one 1.
            auto [at, added] = indexes.emplace(key, static_cast<std::uint8_t>(indexes.size()));
            if (added) {
                table.entries[at->second] = {static_cast<std::uint8_t>(raster.samples[k]),
                                             static_cast<std::uint8_t>(raster.samples[k + 1]),
                                             static_cast<std::uint8_t>(raster.samples[k + 2]), 255};
            }
            image.push_back(at->second);
        }
        table.n_entries = static_cast<std::uint32_t>(indexes.size());
        Require(spng_set_ihdr(context, &header) == 0 && spng_set_plte(context, &table) == 0, "png palette");
    } else if (raster.bits == 16) {
        image.resize(raster.samples.size() * 2);
        // The 16-bit samples are copied in the machine's byte order, which SPNG_FMT_PNG expects;
        // spng swaps them to PNG's big-endian order.
        std::memcpy(image.data(), raster.samples.data(), image.size());
    } else {
        image = Bytes8(raster);
    }
    if (!form.palette) {
        Require(spng_set_ihdr(context, &header) == 0, "png header");
    }
    // Declared outside the block because the chunk only points to these bytes, and they must still
    // exist when the image is encoded.
    std::vector<std::uint8_t> exif;
    // An orientation below 1 means that no EXIF chunk is written.
    if (form.orientation >= 1) {
        exif = ExifWithOrientation(form.orientation);
        spng_exif chunk{exif.size(), reinterpret_cast<char*>(exif.data())};
        Require(spng_set_exif(context, &chunk) == 0, "png exif");
    }
    // SPNG_ENCODE_FINALIZE also writes the end chunk, so the buffer then holds a complete file.
    Require(spng_encode_image(context, image.data(), image.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0,
            "png encode");
    std::size_t size = 0;
    int error = 0;
    auto* buffer = static_cast<std::uint8_t*>(spng_get_png_buffer(context, &size, &error));
    Require(buffer != nullptr, "png buffer");
    std::vector<std::uint8_t> file(buffer, buffer + size);
    // spng_get_png_buffer hands the buffer over to the caller, so it is copied and freed here, not
    // by spng_ctx_free.
    std::free(buffer);
    spng_ctx_free(context);
    return file;
}

// Encodes three channels as RGB and four as RGBA, losslessly or at quality 90. With an orientation
// the finished file is then taken into a mux and reassembled with an EXIF chunk; the pixels are
// not encoded again.
std::vector<std::uint8_t> EncodeWebp(const Raster& raster, const WebpForm& form) {
    const std::vector<std::uint8_t> pixels = Bytes8(raster);
    const bool alpha = raster.channels == 4;
    const int stride = raster.width * raster.channels;
    std::uint8_t* out = nullptr;
    std::size_t size = 0;
    if (form.lossless) {
        size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), raster.width, raster.height, stride, &out)
                     : WebPEncodeLosslessRGB(pixels.data(), raster.width, raster.height, stride, &out);
    } else {
        size = alpha ? WebPEncodeRGBA(pixels.data(), raster.width, raster.height, stride, 90, &out)
                     : WebPEncodeRGB(pixels.data(), raster.width, raster.height, stride, 90, &out);
    }
    // The simple encoders return 0 on failure, so this must come before out is read.
    Require(size > 0, "webp encode");
    std::vector<std::uint8_t> file(out, out + size);
    // The library allocated the output, so it is released with the library's own function.
    WebPFree(out);
    if (form.orientation < 1) {
        return file;
    }
    const WebPData image{file.data(), file.size()};
    // The 1 asks for a copy of the data, so the mux does not depend on file afterwards. The same
    // flag copies the EXIF chunk below.
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const std::vector<std::uint8_t> exif = ExifWithOrientation(form.orientation);
    const WebPData chunk{exif.data(), exif.size()};
    Require(mux != nullptr && WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK, "webp exif");
    WebPData assembled{};
    Require(WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK, "webp assemble");
    // Copied out before WebPDataClear frees the assembled bytes.
    std::vector<std::uint8_t> tagged(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return tagged;
}

// Makes a lossless animation of two frames. The canvas takes the first raster's size and the
// encoder refuses a frame of another size, so both must match. They may differ in having alpha, as
// each is imported by its own channel count.
std::vector<std::uint8_t> EncodeAnimatedWebp(const Raster& first, const Raster& second) {
    WebPAnimEncoderOptions options;
    Require(WebPAnimEncoderOptionsInit(&options) != 0, "webp anim options");
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(first.width, first.height, &options);
    WebPConfig config;
    Require(WebPConfigInit(&config) != 0, "webp config");
    config.lossless = 1;
    int timestamp = 0;
    for (const Raster* raster : {&first, &second}) {
        WebPPicture frame;
        Require(WebPPictureInit(&frame) != 0, "webp picture");
        // Makes the import keep ARGB pixels instead of converting them to YUV, which would lose
        // colour detail before the lossless coder sees them.
        frame.use_argb = 1;
        frame.width = raster->width;
        frame.height = raster->height;
        const std::vector<std::uint8_t> pixels = Bytes8(*raster);
        Require(raster->channels == 4 ? WebPPictureImportRGBA(&frame, pixels.data(), raster->width * 4)
                                      : WebPPictureImportRGB(&frame, pixels.data(), raster->width * 3),
                "webp import");
        // The time given is the frame's start in milliseconds: 0 for the first and 100 for the
        // second.
        Require(WebPAnimEncoderAdd(encoder, &frame, timestamp, &config) != 0, "webp anim add");
        WebPPictureFree(&frame);
        timestamp += 100;
    }
    // A null frame ends the animation at 200 ms. This gives the second frame its length, since a
    // duration is the distance to the next timestamp.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData assembled{};
    Require(WebPAnimEncoderAssemble(encoder, &assembled) != 0, "webp anim assemble");
    std::vector<std::uint8_t> file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPAnimEncoderDelete(encoder);
    return file;
}

namespace {

// The output callback of both GIF encoders. UserData is the vector whose address went to EGifOpen,
// so that vector must outlive the GIF handle. Returning the full size tells giflib that everything
// was written.
extern "C" int SampleWriteGif(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* file = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    file->insert(file->end(), bytes, bytes + size);
    return size;
}

}  // namespace

// Writes one frame, or two if second is given, with one shared colour table. The second frame must
// have the same size as the first, because the rows of both are cut with picture's width and
// height.
std::vector<std::uint8_t> EncodeGif(const imaging::Bitmap& picture, const GifForm& form,
                                    const imaging::Bitmap* second) {
    std::vector<std::uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, SampleWriteGif, &error);
    Require(gif != nullptr, "gif open");
    // One table of 256 entries for both frames: the colours in order of first appearance.
    std::map<std::uint32_t, int> indexes;
    GifColorType colours[256] = {};
    // Returns the index of a colour and adds it to the table when it is new. The check comes
    // before the write to colours, so a 257th colour throws instead of writing past the array.
    auto indexOf = [&](imaging::Rgb c) {
        const std::uint32_t key = (c.red << 16) | (c.green << 8) | c.blue;
        auto [at, added] = indexes.emplace(key, static_cast<int>(indexes.size()));
        Require(at->second < 256, "gif colours");
        colours[at->second] = {c.red, c.green, c.blue};
        return static_cast<GifPixelType>(at->second);
    };
    std::vector<std::vector<GifPixelType>> frames;
    // Both frames are indexed before anything is written, because the shared table goes out with
    // the screen descriptor, ahead of the images.
    for (const imaging::Bitmap* frame : {&picture, second}) {
        if (frame == nullptr) continue;
        std::vector<GifPixelType> indexed;
        for (int y = 0; y < frame->Height(); ++y) {
            for (int x = 0; x < frame->Width(); ++x) indexed.push_back(indexOf(frame->Pixel(x, y)));
        }
        frames.push_back(std::move(indexed));
    }
    ColorMapObject* table = GifMakeMapObject(256, colours);
    // Selects GIF89a, which the control extension belongs to. It must precede the screen
    // descriptor, since the file's signature is written there.
    EGifSetGifVersion(gif, true);
    Require(EGifPutScreenDesc(gif, picture.Width(), picture.Height(), 8, 0, table) == GIF_OK, "gif screen");
    for (const std::vector<GifPixelType>& indexed : frames) {
        // Flags, delay in hundredths of a second with the low byte first, and the transparent
        // index. The delay is 0.1 s. A negative form.transparent clears the flag, and the index
        // byte is then 0 without meaning.
        const GifByteType control[4] = {static_cast<GifByteType>(form.transparent >= 0 ? 1 : 0), 10, 0,
                                        static_cast<GifByteType>(std::max(form.transparent, 0))};
        Require(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK, "gif control");
        Require(EGifPutImageDesc(gif, 0, 0, picture.Width(), picture.Height(), form.interlaced, nullptr) ==
                    GIF_OK,
                "gif image");
        std::vector<int> order;
        if (form.interlaced) {
            // giflib sets the interlace flag but does not reorder rows, so they are sent in the
            // order of the four passes. With a height of 10 that is 0 8, then 4, then 2 6, then 1
            // 3 5 7 9.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                for (int y = start; y < picture.Height(); y += step) order.push_back(y);
            }
        } else {
            for (int y = 0; y < picture.Height(); ++y) order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine takes a pointer to mutable pixels, so it gets a copy of the row and the
            // const frame stays as it is.
            std::vector<GifPixelType> row(indexed.begin() + y * picture.Width(),
                                          indexed.begin() + (y + 1) * picture.Width());
            Require(EGifPutLine(gif, row.data(), picture.Width()) == GIF_OK, "gif line");
        }
    }
    // Closing writes the trailer, so file is complete only after this.
    Require(EGifCloseFile(gif, &error) == GIF_OK, "gif close");
    GifFreeMapObject(table);
    return file;
}

// Writes an animation of blocks that may cover only part of the screen, with position, delay and
// disposal taken from each block. There is no shared colour table; each block brings its own, so
// the limit of 256 colours applies per block.
std::vector<std::uint8_t> EncodeGifBlocks(int screenWidth, int screenHeight,
                                          const std::vector<GifBlock>& blocks) {
    std::vector<std::uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, SampleWriteGif, &error);
    Require(gif != nullptr, "gif open");
    EGifSetGifVersion(gif, true);
    Require(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, nullptr) == GIF_OK, "gif screen");
    for (const GifBlock& block : blocks) {
        // Index 0 is the transparent one, if any; the block's colours follow in order of first
        // appearance.
        const int first = block.transparent ? 1 : 0;
        std::map<std::uint32_t, int> indexes;
        GifColorType colours[256] = {};
        std::vector<GifPixelType> indexed;
        for (int y = 0; y < block.pixels.Height(); ++y) {
            for (int x = 0; x < block.pixels.Width(); ++x) {
                const imaging::Rgb c = block.pixels.Pixel(x, y);
                // Pixels of the transparent colour bypass the map and use index 0, whose table
                // entry stays black.
                if (block.transparent && c == *block.transparent) {
                    indexed.push_back(0);
                    continue;
                }
                const std::uint32_t key = (c.red << 16) | (c.green << 8) | c.blue;
                auto [at, added] = indexes.emplace(key, static_cast<int>(indexes.size()) + first);
                // With a transparent colour the numbering starts at 1, which leaves room for 255
                // others.
                Require(at->second < 256, "gif block colours");
                colours[at->second] = {c.red, c.green, c.blue};
                indexed.push_back(static_cast<GifPixelType>(at->second));
            }
        }
        // Disposal sits above the two lowest bits, and bit 0 marks transparency: disposal 2 with
        // transparency gives 2 << 2 | 1 = 9. A delay of 300 is split into 0x2C and 0x01. The last
        // byte is the transparent index, 0.
        const GifByteType control[4] = {
            static_cast<GifByteType>((block.disposal << 2) | (block.transparent ? 1 : 0)),
            static_cast<GifByteType>(block.delay & 0xFF), static_cast<GifByteType>(block.delay >> 8), 0};
        Require(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK, "gif control");
        ColorMapObject* table = GifMakeMapObject(256, colours);
        Require(EGifPutImageDesc(gif, block.left, block.top, block.pixels.Width(), block.pixels.Height(),
                                 false, table) == GIF_OK,
                "gif image");
        // The table can go at once because giflib keeps its own copy for the image.
        GifFreeMapObject(table);
        for (int y = 0; y < block.pixels.Height(); ++y) {
            Require(
                EGifPutLine(gif, indexed.data() + y * block.pixels.Width(), block.pixels.Width()) == GIF_OK,
                "gif line");
        }
    }
    Require(EGifCloseFile(gif, &error) == GIF_OK, "gif close");
    return file;
}

// Writes a grey or RGB TIFF, with or without alpha, in strips or tiles, to a temporary file and
// reads it back. The orientation is only stored as a tag; the rows are written as they stand in
// the raster.
std::vector<std::uint8_t> EncodeTiff(const Raster& raster, const TiffForm& form) {
    std::string path = (std::filesystem::temp_directory_path() / "kelvane-tiff-XXXXXX").string();
    // mkstemp replaces the X characters in path with a unique name and creates the file. Only the
    // name is needed afterwards, as TIFFOpen opens it again, so the descriptor is closed.
    const int descriptor = mkstemp(path.data());
    Require(descriptor >= 0, "tiff temporary file");
    close(descriptor);
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    Require(tiff != nullptr, "tiff open");
    const bool colour = raster.channels >= 3;
    const bool alpha = raster.channels == 2 || raster.channels == 4;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, raster.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, raster.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, raster.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, raster.channels);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, form.orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, form.deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
    if (alpha) {
        // Tells readers that the extra channel is alpha and that the colours are not multiplied by
        // it.
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const std::size_t rowSamples = static_cast<std::size_t>(raster.width) * raster.channels;
    const std::size_t sampleBytes = raster.bits / 8;
    // Packs one raster row into bytes. 16-bit samples keep the machine's byte order, which is also
    // the order libtiff expects in memory.
    auto rowBytes = [&](int y) {
        std::vector<std::uint8_t> row(rowSamples * sampleBytes);
        for (std::size_t k = 0; k < rowSamples; ++k) {
            const std::uint16_t value = raster.samples[static_cast<std::size_t>(y) * rowSamples + k];
            if (sampleBytes == 2) {
                std::memcpy(row.data() + 2 * k, &value, 2);
            } else {
                row[k] = static_cast<std::uint8_t>(value);
            }
        }
        return row;
    };
    if (form.tiled) {
        // TIFF requires tile sides to be multiples of 16.
        constexpr int kTile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
        const std::size_t pixelBytes = raster.channels * sampleBytes;
        std::vector<std::uint8_t> tile(kTile * kTile * pixelBytes);
        for (int top = 0; top < raster.height; top += kTile) {
            for (int left = 0; left < raster.width; left += kTile) {
                // Tiles are written whole even at the right and bottom edges. The buffer is
                // reused, so without this the part outside the picture would hold pixels of the
                // previous tile.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = top; y < std::min(top + kTile, raster.height); ++y) {
                    const std::vector<std::uint8_t> row = rowBytes(y);
                    // For a picture 20 wide, the second tile starts at 16 and takes min(16, 20 -
                    // 16) = 4 pixels.
                    const int across = std::min(kTile, raster.width - left);
                    std::memcpy(tile.data() + (y - top) * kTile * pixelBytes, row.data() + left * pixelBytes,
                                across * pixelBytes);
                }
                Require(TIFFWriteTile(tiff, tile.data(), left, top, 0, 0) >= 0, "tiff tile");
            }
        }
    } else {
        // Four rows per strip make taller pictures span several strips: a height of 10 gives
        // strips of 4, 4 and 2 rows.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
        for (int y = 0; y < raster.height; ++y) {
            std::vector<std::uint8_t> row = rowBytes(y);
            Require(TIFFWriteScanline(tiff, row.data(), y, 0) == 1, "tiff row");
        }
    }
    // The directory is written on closing, so the file must not be read before.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return file;
}

namespace {

// Appends what libheif delivers to the vector passed as user data. The Ok code lets
// heif_context_write succeed; another code would make it fail.
extern "C" heif_error SampleWriteHeif(heif_context*, const void* data, size_t size, void* user) {
    auto* file = static_cast<std::vector<std::uint8_t>*>(user);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file->insert(file->end(), bytes, bytes + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

// Encodes 8-bit RGB without loss, so tests can compare exact pixels. Turns and mirroring are
// stored as properties for the reader to apply; the coded pixels stay as they are in the raster.
std::vector<std::uint8_t> EncodeAvif(const Raster& raster, int turns, int mirror) {
    Require(raster.channels == 3 && raster.bits == 8, "avif raster");
    avifImage* image =
        avifImageCreate(static_cast<std::uint32_t>(raster.width), static_cast<std::uint32_t>(raster.height),
                        8, AVIF_PIXEL_FORMAT_YUV444);
    // The identity matrix stores the RGB components directly as planes. Together with 4:4:4 and
    // full range this avoids conversion rounding, and it must be set before avifImageRGBToYUV.
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
    image->yuvRange = AVIF_RANGE_FULL;
    std::vector<std::uint8_t> pixels = Bytes8(raster);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    // The defaults describe RGBA, while these pixels have three bytes each.
    rgb.format = AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    rgb.pixels = pixels.data();
    rgb.rowBytes = static_cast<std::uint32_t>(raster.width) * 3;
    Require(avifImageRGBToYUV(image, &rgb) == AVIF_RESULT_OK, "avif planes");
    // The angle counts quarter turns anticlockwise. Zero needs no property.
    if (turns != 0) {
        image->transformFlags |= AVIF_TRANSFORM_IROT;
        image->irot.angle = static_cast<std::uint8_t>(turns);
    }
    // Mode 0 is a real mirror axis, so a negative value stands for no mirroring.
    if (mirror >= 0) {
        image->transformFlags |= AVIF_TRANSFORM_IMIR;
        image->imir.mode = static_cast<std::uint8_t>(mirror);
    }
    avifEncoder* encoder = avifEncoderCreate();
    encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
    encoder->speed = 10;
    avifRWData output = AVIF_DATA_EMPTY;
    Require(avifEncoderWrite(encoder, image, &output) == AVIF_RESULT_OK, "avif encode");
    std::vector<std::uint8_t> file(output.data, output.data + output.size);
    avifRWDataFree(&output);
    avifEncoderDestroy(encoder);
    avifImageDestroy(image);
    return file;
}

// Encodes 8-bit RGB or RGBA through libheif, as AV1 or HEVC. The lossless flag takes effect only
// together with avif; HEVC is coded at quality 95 either way.
std::vector<std::uint8_t> EncodeHeif(const Raster& raster, bool avif, bool lossless) {
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    const bool alpha = raster.channels == 4;
    Require(heif_image_create(raster.width, raster.height, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image)
                    .code == heif_error_Ok,
            "heif image");
    Require(heif_image_add_plane(image, heif_channel_interleaved, raster.width, raster.height, 8).code ==
                heif_error_Ok,
            "heif plane");
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const std::vector<std::uint8_t> pixels = Bytes8(raster);
    for (int y = 0; y < raster.height; ++y) {
        // libheif may pad its rows, so stride can exceed the row's bytes and the rows are copied
        // one by one.
        std::memcpy(plane + static_cast<std::size_t>(y) * stride,
                    pixels.data() + static_cast<std::size_t>(y) * raster.width * raster.channels,
                    static_cast<std::size_t>(raster.width) * raster.channels);
    }
    heif_encoder* encoder = nullptr;
    Require(heif_context_get_encoder_for_format(context, avif ? heif_compression_AV1 : heif_compression_HEVC,
                                                &encoder)
                    .code == heif_error_Ok,
            "heif encoder");
    heif_encoding_options* options = heif_encoding_options_alloc();
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (avif && lossless) {
        heif_encoder_set_lossless(encoder, 1);
        // Lossless coding alone is not enough: subsampled chroma or a YCbCr conversion would
        // change pixels before the coder. Hence 4:4:4 and the GBR matrix with full range.
        heif_encoder_set_parameter_string(encoder, "chroma", "444");
        nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
        nclx->full_range_flag = 1;
        // The options only point to nclx, so it is freed after the encoding.
        options->output_nclx_profile = nclx;
    } else {
        heif_encoder_set_lossy_quality(encoder, avif ? 80 : 95);
    }
    Require(heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok,
            "heif encode");
    std::vector<std::uint8_t> file;
    heif_writer writer{1, SampleWriteHeif};
    Require(heif_context_write(context, &writer, &file).code == heif_error_Ok, "heif write");
    heif_nclx_color_profile_free(nclx);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return file;
}

// Encodes one to four channels of 8 or 16 bits as JPEG XL. The basic info must be set first, then
// the colour encoding, then the frame; afterwards the output is drained in a loop.
std::vector<std::uint8_t> EncodeJxl(const Raster& raster, bool lossless) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(raster.width);
    info.ysize = static_cast<std::uint32_t>(raster.height);
    info.bits_per_sample = static_cast<std::uint32_t>(raster.bits);
    // Lossless coding needs the original colour space; otherwise the encoder converts to XYB,
    // which cannot give back exact samples.
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    const bool alpha = raster.channels == 2 || raster.channels == 4;
    info.num_color_channels = raster.channels >= 3 ? 3 : 1;
    // JPEG XL treats alpha as an extra channel, not a colour channel, so RGBA is 3 colour channels
    // plus 1.
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? info.bits_per_sample : 0;
    Require(JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS, "jxl info");
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, raster.channels < 3);
    Require(JxlEncoderSetColorEncoding(encoder, &colour) == JXL_ENC_SUCCESS, "jxl colour");
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (lossless) {
        Require(JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS, "jxl lossless");
    } else {
        // Effort 1 is the fastest setting; the quality stays at the library's default.
        JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1);
    }
    // Native byte order matches the plain memcpy of 16-bit samples below, and an alignment of 0
    // means rows without padding.
    const JxlPixelFormat format{static_cast<std::uint32_t>(raster.channels),
                                raster.bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<std::uint8_t> pixels;
    if (raster.bits == 16) {
        pixels.resize(raster.samples.size() * 2);
        std::memcpy(pixels.data(), raster.samples.data(), pixels.size());
    } else {
        pixels = Bytes8(raster);
    }
    Require(JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) == JXL_ENC_SUCCESS,
            "jxl frame");
    // Tells the encoder that no more frames follow, so that the loop below can reach
    // JXL_ENC_SUCCESS.
    JxlEncoderCloseInput(encoder);
    std::vector<std::uint8_t> file(4096);
    std::uint8_t* next = file.data();
    std::size_t left = file.size();
    for (;;) {
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &left);
        if (status != JXL_ENC_NEED_MORE_OUTPUT) {
            Require(status == JXL_ENC_SUCCESS, "jxl encode");
            break;
        }
        // The resize may move the storage, so the position is kept as an offset and next is
        // rebuilt from it. If all 4096 bytes are used, the buffer becomes 8192 with 4096 left.
        const std::size_t used = static_cast<std::size_t>(next - file.data());
        file.resize(file.size() * 2);
        next = file.data() + used;
        left = file.size() - used;
    }
    // Cuts off the unused tail left by the doubling.
    file.resize(static_cast<std::size_t>(next - file.data()));
    JxlEncoderDestroy(encoder);
    return file;
}

}  // namespace samples
