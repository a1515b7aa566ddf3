#include "imaging/codecs/heif_decoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

#include "fileio/c_deleter.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

DecodedPicture DecodeHeif(std::span<const std::uint8_t> file, const std::string& name, PictureFormat format,
                          std::int64_t maxPixels) {
    auto check = [&](const heif_error& error) {
        if (error.code != heif_error_Ok) {
            const char* phrase = error.code == heif_error_Memory_allocation_error ? messages::kOutOfMemory
                                 : error.code == heif_error_Unsupported_feature ||
                                         error.code == heif_error_Unsupported_filetype
                                     ? messages::kUnsupported
                                     : messages::kDamaged;
            throw ReadFailure(
                format, name,
                LibraryReason("libheif", error.message != nullptr ? error.message : "", name, phrase));
        }
    };
    const std::unique_ptr<heif_context, fileio::CDeleter<heif_context_free>> context(heif_context_alloc());
    if (!context) {
        throw ReadFailure(format, name, Phrase{messages::kOutOfMemory, {}});
    }
    check(heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    const std::unique_ptr<heif_image_handle, fileio::CDeleter<heif_image_handle_release>> handle(rawHandle);
    const int declaredWidth = heif_image_handle_get_width(handle.get());
    const int declaredHeight = heif_image_handle_get_height(handle.get());
    CheckPixelCount(format, name, declaredWidth, declaredHeight, maxPixels);
    // A picture made of tiles takes its size from its grid, not from the size checked above, and
    // the decoder allocates that size before it looks at a tile: a damaged grid could ask for
    // gigabytes. The decoder refuses any grid or tile with a side at or over this limit; a tile may
    // overhang the picture (a small picture is coded as one padded tile), hence the margin.
    constexpr int kTileOverhang = 512;
    heif_context_set_maximum_image_size_limit(context.get(),
                                              std::max(declaredWidth, declaredHeight) + kTileOverhang + 1);

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, fileio::CDeleter<heif_decoding_options_free>> options(
        heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    const std::unique_ptr<heif_image, fileio::CDeleter<heif_image_release>> image(rawImage);

    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    CheckPixelCount(format, name, width, height, maxPixels);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr) {
        throw ReadFailure(format, name, Phrase{messages::kDamaged, {}});
    }
    DecodedPicture decoded{Bitmap(width, height, Bitmap::Unfilled{}), 1};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = plane + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y);
        if (alpha) {
            RgbaToBgr(row, width, decoded.picture.Row(y));
        } else {
            RgbToBgr(row, width, decoded.picture.Row(y));
        }
    }
    return decoded;
}

}  // namespace imaging
