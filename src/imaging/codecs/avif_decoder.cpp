#include "imaging/codecs/avif_decoder.h"

#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fileio/c_deleter.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "imaging/resample/cpu_dispatch.h"

namespace imaging {

namespace {

// The picture's own turn (irot: quarter turns anticlockwise, applied first) and mirror (imir: 0
// exchanges top and bottom, 1 left and right) as the one EXIF orientation that shows it the
// same way.
int OrientationOf(const avifImage& image) {
    const int turns = (image.transformFlags & AVIF_TRANSFORM_IROT) != 0 ? image.irot.angle & 3 : 0;
    const int mirror = (image.transformFlags & AVIF_TRANSFORM_IMIR) != 0 ? (image.imir.mode & 1) : -1;
    // Rows: quarter turns; columns: no mirror, top-bottom mirror, left-right mirror.
    constexpr int kOrientation[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
    return kOrientation[turns][mirror == 0 ? 1 : mirror == 1 ? 2 : 0];
}

}  // namespace

DecodedPicture DecodeAvif(std::span<const std::uint8_t> file, const std::string& name,
                          std::int64_t maxPixels) {
    const std::unique_ptr<avifDecoder, fileio::CDeleter<avifDecoderDestroy>> decoder(avifDecoderCreate());
    if (!decoder) {
        throw ReadFailure(PictureFormat::Avif, name, Phrase{messages::kOutOfMemory, {}});
    }
    auto check = [&](avifResult result) {
        if (result != AVIF_RESULT_OK) {
            const char* detail =
                decoder->diag.error[0] != '\0' ? decoder->diag.error : avifResultToString(result);
            const char* phrase = result == AVIF_RESULT_OUT_OF_MEMORY    ? messages::kOutOfMemory
                                 : result == AVIF_RESULT_TRUNCATED_DATA ? messages::kTruncated
                                                                        : messages::kDamaged;
            throw ReadFailure(PictureFormat::Avif, name, LibraryReason("libavif", detail, name, phrase));
        }
    };
    decoder->maxThreads = ImagingThreads();
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    check(avifDecoderSetIOMemory(decoder.get(), file.data(), file.size()));
    check(avifDecoderParse(decoder.get()));
    CheckPixelCount(PictureFormat::Avif, name, decoder->image->width, decoder->image->height, maxPixels);
    // The AV1 decoder is made again with the declared size as its limit, so that it refuses a
    // larger frame before allocating it.
    decoder->imageSizeLimit = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        std::int64_t{decoder->image->width} * decoder->image->height, 1, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    check(avifDecoderReset(decoder.get()));
    check(avifDecoderNextImage(decoder.get()));
    const avifImage* image = decoder->image;

    // The clean aperture, where the file has a valid one, is the part shown.
    const std::unique_ptr<avifImage, fileio::CDeleter<avifImageDestroy>> view(avifImageCreateEmpty());
    avifCropRect crop{0, 0, image->width, image->height};
    if ((image->transformFlags & AVIF_TRANSFORM_CLAP) != 0) {
        avifDiagnostics ignored{};
        avifCropRect aperture{};
        if (avifCropRectConvertCleanApertureBox(&aperture, &image->clap, image->width, image->height,
                                                image->yuvFormat, &ignored)) {
            crop = aperture;
        }
    }
    check(avifImageSetViewRect(view.get(), image, &crop));

    const int width = static_cast<int>(view->width);
    const int height = static_cast<int>(view->height);
    CheckPixelCount(PictureFormat::Avif, name, width, height, maxPixels);
    DecodedPicture decoded{Bitmap(width, height, Bitmap::Unfilled{}), OrientationOf(*image)};
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, view.get());
    rgb.depth = 8;
    const bool alpha = view->alphaPlane != nullptr;
    std::vector<std::uint8_t> rgba;
    if (alpha) {
        // With transparency: straight red, green, blue, alpha, flattened row by row below.
        rgb.format = AVIF_RGB_FORMAT_RGBA;
        rgb.rowBytes = static_cast<std::uint32_t>(width) * 4;
        rgba.resize(static_cast<std::size_t>(rgb.rowBytes) * static_cast<std::size_t>(height));
        rgb.pixels = rgba.data();
    } else {
        // Without: straight into the bitmap, whose rows are blue, green, red without padding.
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.rowBytes = static_cast<std::uint32_t>(decoded.picture.RowBytes());
        rgb.pixels = decoded.picture.Data();
    }
    check(avifImageYUVToRGB(view.get(), &rgb));
    if (alpha) {
        for (int y = 0; y < height; ++y) {
            RgbaToBgr(rgba.data() + static_cast<std::size_t>(rgb.rowBytes) * static_cast<std::size_t>(y),
                      width, decoded.picture.Row(y));
        }
    }
    return decoded;
}

}  // namespace imaging
