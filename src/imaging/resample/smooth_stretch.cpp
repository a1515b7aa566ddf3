#include "imaging/resample/smooth_stretch.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/stretch_pipeline.h"
#include "imaging/resample/stretch_plan.h"

namespace imaging {

namespace {

// The upper half of the new rows on this thread, the lower half on a second one. Each half
// resamples across the source rows it needs itself (the one or two rows the halves share are
// done twice), so the halves never wait for each other.
void SweepInHalves(const stretch::StretchPlan& plan, const Bitmap& source, const stretch::TargetRows& target,
                   int height) {
    const int middle = height / 2;
    std::exception_ptr lowerFailure;
    std::thread lower([&] {
        try {
            stretch::BitmapRows rows(source);
            stretch::Sweep(plan, rows, target, middle, height);
        } catch (...) {
            lowerFailure = std::current_exception();
        }
    });
    try {
        stretch::BitmapRows rows(source);
        stretch::Sweep(plan, rows, target, 0, middle);
    } catch (...) {
        lower.join();
        throw;
    }
    lower.join();
    if (lowerFailure) {
        std::rethrow_exception(lowerFailure);
    }
}

// `picture` resized to width x height into `target`, on two threads when it is worth them.
void StretchInto(const Bitmap& picture, const stretch::TargetRows& target, int width, int height) {
    const stretch::StretchPlan plan =
        stretch::MakeStretchPlan(picture.Width(), picture.Height(), width, height, ActiveSimdPath());
    // The work: the source and the new pixels together.
    const std::int64_t pixels =
        std::int64_t{picture.Width()} * picture.Height() + std::int64_t{width} * height;
    if (ImagingThreads() >= 2 && height >= 2 && pixels >= kPixelsForTwoThreads) {
        SweepInHalves(plan, picture, target, height);
    } else {
        stretch::BitmapRows rows(picture);
        stretch::Sweep(plan, rows, target, 0, height);
    }
}

}  // namespace

void CheckTargetSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw ImagingError(Phrase{messages::kBadTargetSize, {std::to_string(width), std::to_string(height)}});
    }
}

Bitmap SmoothStretched(const Bitmap& picture, int width, int height) {
    if (picture.Empty()) {
        return picture;
    }
    CheckTargetSize(width, height);
    if (width == picture.Width() && height == picture.Height()) {
        return picture;
    }
    Bitmap target(width, height, Bitmap::Unfilled{});
    StretchInto(picture, stretch::TargetRows::Of(target), width, height);
    return target;
}

void SmoothStretchInto(const Bitmap& picture, Bitmap& dest, int x, int y, int width, int height) {
    CheckTargetSize(width, height);
    if (picture.Empty() || x < 0 || y < 0 || width > dest.Width() - x || height > dest.Height() - y) {
        throw std::invalid_argument("SmoothStretchInto: the picture or the place is outside its bounds");
    }
    StretchInto(picture,
                stretch::TargetRows{dest.Row(y) + static_cast<std::size_t>(x) * 3, dest.RowBytes(),
                                    static_cast<std::size_t>(width) * 3},
                width, height);
}

void SmoothStretch(Bitmap& picture, int width, int height) {
    if (picture.Empty()) {
        return;
    }
    CheckTargetSize(width, height);
    if (width == picture.Width() && height == picture.Height()) {
        return;
    }
    picture = SmoothStretched(picture, width, height);
}

}  // namespace imaging
