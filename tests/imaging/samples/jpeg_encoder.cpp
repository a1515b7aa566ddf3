/*
 * Compresses a Bitmap to a JPEG in memory with libjpeg, one row at a time. The steps follow the
 * order the library needs: error handler, compressor, destination, input description, defaults,
 * the form's changes to them, then start, rows and finish. Rows are reordered from the bitmap's
 * blue, green, red to the order libjpeg takes.
 */
#include "samples/jpeg_encoder.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it uses size_t and FILE without declaring them
// clang-format on

namespace samples {

std::vector<std::uint8_t> EncodeJpeg(const imaging::Bitmap& picture, const JpegForm& form) {
    // The compressor only fails on programming errors here; libjpeg's default handler ends the
    // process with its message, which is what a test helper should do.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Set before jpeg_create_compress, which may already report an error through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates and grows its own, which the caller must free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.Width());
    info.image_height = static_cast<JDIMENSION>(picture.Height());
    info.input_components = form.grey ? 1 : form.cmyk ? 4 : 3;
    info.in_color_space = form.grey ? JCS_GRAYSCALE : form.cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so it is set before this call, and later settings
    // would be lost if made earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, form.quality, TRUE);
    if (form.progressive) {
        jpeg_simple_progression(&info);
    }
    if (form.fullChroma && !form.grey) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    // Runs after fullChroma and so overrides it. lumaV must be set together with lumaH.
    if (form.lumaH > 0 && !form.grey) {
        info.comp_info[0].h_samp_factor = form.lumaH;
        info.comp_info[0].v_samp_factor = form.lumaV;
        for (int c = 1; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&info, TRUE);
    const auto samples = static_cast<std::size_t>(info.input_components);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.Width()) * samples);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* pixels = picture.Row(static_cast<int>(info.next_scanline));
        for (int x = 0; x < picture.Width(); ++x) {
            JSAMPLE* out = row.data() + static_cast<std::size_t>(x) * samples;
            if (form.grey) {
                out[0] = pixels[3 * x + 1];
            } else {
                out[0] = pixels[3 * x + 2];
                out[1] = pixels[3 * x + 1];
                out[2] = pixels[3 * x];
                if (form.cmyk) {
                    // In inverted CMYK 255 means no black ink.
                    out[3] = 255;
                }
            }
        }
        JSAMPROW rows[1] = {row.data()};
        // Advances info.next_scanline, which ends the loop.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress.
    std::vector<std::uint8_t> file(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress leaves the output buffer alone.
    std::free(buffer);
    return file;
}

}  // namespace samples
