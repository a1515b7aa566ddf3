/*
 * Runs one worker thread that turns queued jobs into previews and keeps the results in two short
 * lists, one of previews and one of whole pictures. Request fills the queue and wakes Run, which
 * takes a job, has Make load and render it with the mutex released, then stores the result for
 * Find. One mutex guards the queue, the background, the flags and both lists. The functions ending
 * in Locked need the caller to hold it, while Make must be entered without it, because it takes
 * the mutex itself.
 */
#include "mainwindow/preview_prefetch.h"

#include <sys/stat.h>

#include <algorithm>

#include "imaging/codecs/picture_loader.h"

namespace mainwindow {

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return FileStamp{static_cast<std::uintmax_t>(status.st_size),
                     std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

std::uint64_t BackgroundDigest(const imaging::Bitmap& background) {
    // FNV-1a over the size and the pixels: a background is at most 200,000 bytes.
    std::uint64_t digest = 14695981039346656037u;
    auto mix = [&digest](std::uint8_t byte) {
        digest ^= byte;
        digest *= 1099511628211u;
    };
    // Each side goes in as four bytes, lowest first (300 as 44, 1, 0, 0), so 2 x 3 and 3 x 2
    // backgrounds with equal pixel bytes feed different sequences.
    for (const int side : {background.Width(), background.Height()}) {
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(side >> shift));
    }
    const std::size_t bytes = background.RowBytes() * static_cast<std::size_t>(background.Height());
    for (std::size_t i = 0; i < bytes; ++i) mix(background.Data()[i]);
    return digest;
}

// The thread may enter Run at once, so worker_ has to stay the last member declared, after
// everything Run uses.
PreviewPrefetcher::PreviewPrefetcher() : worker_([this] { Run(); }) {}

PreviewPrefetcher::~PreviewPrefetcher() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined with the mutex released, as Run must lock it again to finish its current job.
    worker_.join();
}

void PreviewPrefetcher::Request(std::vector<Job> jobs, std::shared_ptr<const imaging::Bitmap> background) {
    {
        const std::lock_guard lock(mutex_);
        // Jobs and background change under one lock, so no job meets the other request's
        // background. A job already taken still finishes and its result is kept.
        jobs_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        background_ = std::move(background);
    }
    wake_.notify_all();
}

std::optional<PreparedPreview> PreviewPrefetcher::Find(const PreviewKey& key) {
    const std::lock_guard lock(mutex_);
    for (const PreparedPreview& prepared : previews_) {
        if (prepared.key == key) return prepared;
    }
    return std::nullopt;
}

std::shared_ptr<const imaging::Bitmap> PreviewPrefetcher::Decoded(const std::string& path,
                                                                  const FileStamp& stamp) {
    const std::lock_guard lock(mutex_);
    for (const DecodedPicture& decoded : decoded_) {
        if (decoded.path == path && decoded.stamp == stamp) return decoded.picture;
    }
    return nullptr;
}

void PreviewPrefetcher::KeepDecoded(const std::string& path, const FileStamp& stamp,
                                    std::shared_ptr<const imaging::Bitmap> picture) {
    const std::lock_guard lock(mutex_);
    KeepDecodedLocked(DecodedPicture{path, stamp, std::move(picture)});
}

bool PreviewPrefetcher::Idle() {
    const std::lock_guard lock(mutex_);
    return jobs_.empty() && !busy_;
}

void PreviewPrefetcher::KeepDecodedLocked(DecodedPicture decoded) {
    // One entry per path: a newer state of a file replaces the older one instead of using up a
    // second place.
    std::erase_if(decoded_, [&](const DecodedPicture& kept) { return kept.path == decoded.path; });
    decoded_.push_front(std::move(decoded));
    if (decoded_.size() > kDecodedPictures) decoded_.pop_back();
}

void PreviewPrefetcher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // This shared copy keeps the background alive while the lock is released and Request may
        // replace it.
        const std::shared_ptr<const imaging::Bitmap> background = background_;
        const bool known = std::any_of(previews_.begin(), previews_.end(),
                                       [&](const PreparedPreview& p) { return p.key == job.key; });
        const bool decodedKept = std::any_of(decoded_.begin(), decoded_.end(), [&](const DecodedPicture& d) {
            return d.path == job.key.path && d.stamp == job.key.stamp;
        });
        // A ready preview alone is not enough when the job also wants the whole picture kept.
        if (known && (decodedKept || !job.keepDecoded)) continue;
        busy_ = true;
        lock.unlock();
        PreparedPreview prepared = Make(job, background ? *background : imaging::Bitmap());
        lock.lock();
        busy_ = false;
        KeepPreviewLocked(std::move(prepared));
    }
}

void PreviewPrefetcher::KeepPreview(PreparedPreview prepared) {
    const std::lock_guard lock(mutex_);
    KeepPreviewLocked(std::move(prepared));
}

// A file that has vanished has no stamp and compares unequal, so its preview is dropped too. A
// failed render of an unchanged file is kept with its error.
void PreviewPrefetcher::KeepPreviewLocked(PreparedPreview prepared) {
    // A file that changed while it was read gives nothing: its key no longer says what it holds.
    if (StampOf(prepared.key.path) != prepared.key.stamp) return;
    std::erase_if(previews_, [&](const PreparedPreview& p) { return p.key == prepared.key; });
    previews_.push_front(std::move(prepared));
    if (previews_.size() > kPreviews) previews_.pop_back();
}

PreparedPreview PreviewPrefetcher::Make(const Job& job, const imaging::Bitmap& background) {
    PreparedPreview prepared;
    prepared.key = job.key;
    imaging::RenderSettings settings;
    settings.screen = job.key.screen;
    settings.mode = job.key.mode;
    settings.bmpSize = job.key.bmpSize;
    settings.gapFill = job.key.gapFill;
    settings.background = &background;
    settings.onEmptyTile = [&prepared] { ++prepared.emptyTileReports; };
    try {
        std::shared_ptr<const imaging::Bitmap> decoded = Decoded(job.key.path, job.key.stamp);
        if (!decoded && job.keepDecoded) {
            auto picture = std::make_shared<imaging::Bitmap>(imaging::LoadPicture(job.key.path));
            // Widened before multiplying. 10000 x 5000 is exactly the limit and is kept; a larger
            // picture is still rendered below, then released.
            if (std::int64_t{picture->Width()} * picture->Height() <= kMaxDecodedPixels) decoded = picture;
            prepared.render = imaging::RenderPreviewFrom(*picture, settings, job.key.desktopColour);
            // Checked again after loading, so that pixels of a changed file are not stored under
            // the old stamp.
            if (decoded && StampOf(job.key.path) == job.key.stamp) {
                const std::lock_guard lock(mutex_);
                KeepDecodedLocked(DecodedPicture{job.key.path, job.key.stamp, decoded});
            }
        } else if (decoded) {
            prepared.render = imaging::RenderPreviewFrom(*decoded, settings, job.key.desktopColour);
        } else {
            prepared.render = imaging::RenderPreview(job.key.path, settings, job.key.desktopColour);
        }
    } catch (...) {
        // An exception leaving the worker's function would end the program, so it travels in the
        // result instead.
        prepared.render = imaging::PreviewRender{};
        prepared.error = std::current_exception();
    }
    return prepared;
}

}  // namespace mainwindow
