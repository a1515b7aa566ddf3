#include "imaging/codecs/picture_loader.h"

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

namespace {

#ifdef _WIN32
constexpr const char* kNameDelimiters = ".\\/:";
#else
constexpr const char* kNameDelimiters = "./";
#endif

std::string Extension(const std::string& path) {
    const std::size_t last = path.find_last_of(kNameDelimiters);
    if (last == std::string::npos || path[last] != '.') {
        return {};
    }
    std::string extension = path.substr(last);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

}  // namespace

PictureKind PictureKindOf(const std::string& path) {
    const std::string extension = Extension(path);
    return extension == ".jpg" || extension == ".jpeg" ? PictureKind::Jpeg : PictureKind::Bmp;
}

Bitmap LoadPicture(const std::string& path) {
    return PictureKindOf(path) == PictureKind::Jpeg ? ReadJpegFile(path) : ReadBmpFile(path);
}

StretchedPicture LoadPictureStretched(const std::string& path, const std::function<Size(Size)>& targetOf) {
    if (PictureKindOf(path) == PictureKind::Jpeg) {
        return ReadJpegFileStretched(path, targetOf);
    }
    StretchedPicture stretched{ReadBmpFile(path), Size{}};
    stretched.loaded = Size{stretched.picture.Width(), stretched.picture.Height()};
    const Size target = targetOf(stretched.loaded);
    SmoothStretch(stretched.picture, target.width, target.height);
    return stretched;
}

CroppedPicture LoadPictureCropped(const std::string& path, Size screen, DisplayMode mode) {
    if (PictureKindOf(path) == PictureKind::Jpeg) {
        return ReadJpegFileCropped(path, screen, mode);
    }
    CroppedPicture cropped{ReadBmpFile(path), Size{}};
    cropped.loaded = Size{cropped.picture.Width(), cropped.picture.Height()};
    CropToScreen(cropped.picture, screen, mode);
    return cropped;
}

}  // namespace imaging
