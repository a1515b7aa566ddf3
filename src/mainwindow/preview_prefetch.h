#pragma once
// Previews made ahead of the user: while the window waits, a worker thread decodes the pictures
// next to the selection and renders their previews, so that a step to one of them shows it at
// once. It also keeps the last few pictures it decoded whole, so that an apply of a picture just
// previewed does not read the file again.
//
// A preview is found only under the key it was made for: the file (path, size, modification
// time) and everything that changes the preview (screen, mode, image-size correction, gap fill
// and its background, desktop colour). It holds the same bytes as a preview made on the spot;
// a picture that could not be made keeps its error, and what tiling reported, for the moment the
// user reaches it. Memory is bounded: a few previews (160 KB each) and at most two pictures
// decoded whole, plus the one being decoded.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/render/render.h"

namespace mainwindow {

// What tells one state of a file from another without reading it.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file's stamp; nothing when it is not a regular file.
std::optional<FileStamp> StampOf(const std::string& path);

struct PreviewKey {
    std::string path;
    FileStamp stamp;
    imaging::Size screen;
    imaging::DisplayMode mode = imaging::DisplayMode::Centre;
    bool bmpSize = false;
    bool gapFill = false;
    std::uint64_t background = 0;  // a digest of the background's size and pixels
    imaging::Rgb desktopColour;
    friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};

// The digest of the background that a key holds.
std::uint64_t BackgroundDigest(const imaging::Bitmap& background);

// A preview made ahead: the render, or the error that making it raised.
struct PreparedPreview {
    PreviewKey key;
    imaging::PreviewRender render;
    std::exception_ptr error;
    int emptyTileReports = 0;  // how often tiling met an empty background
};

class PreviewPrefetcher {
public:
    struct Job {
        PreviewKey key;
        bool keepDecoded = false;  // keep the picture decoded whole for an apply
    };

    PreviewPrefetcher();
    ~PreviewPrefetcher();  // waits for the picture being decoded
    PreviewPrefetcher(const PreviewPrefetcher&) = delete;
    PreviewPrefetcher& operator=(const PreviewPrefetcher&) = delete;

    // Replaces the jobs still waiting by these, done in order with this background.
    void Request(std::vector<Job> jobs, std::shared_ptr<const imaging::Bitmap> background);

    // The preview made for exactly this key, if it is ready (it stays for another step back).
    std::optional<PreparedPreview> Find(const PreviewKey& key);
    // Keeps a preview made on the user-interface thread like one made ahead, so that the same
    // preview asked for again (the start-up shows its picture twice) is not made again.
    void KeepPreview(PreparedPreview prepared);
    // The picture decoded whole from `path` in the state `stamp`, if one is kept.
    std::shared_ptr<const imaging::Bitmap> Decoded(const std::string& path, const FileStamp& stamp);
    // Keeps a picture decoded on the user-interface thread the same way.
    void KeepDecoded(const std::string& path, const FileStamp& stamp,
                     std::shared_ptr<const imaging::Bitmap> picture);
    // True when nothing is waiting or being made (for tests and benchmarks).
    bool Idle();

    static constexpr std::size_t kPreviews = 6;
    static constexpr std::size_t kDecodedPictures = 2;
    // Larger pictures are never kept whole: their previews are made as on the spot.
    static constexpr std::int64_t kMaxDecodedPixels = std::int64_t{50} * 1000 * 1000;

private:
    struct DecodedPicture {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const imaging::Bitmap> picture;
    };

    void Run();
    PreparedPreview Make(const Job& job, const imaging::Bitmap& background);
    void KeepDecodedLocked(DecodedPicture decoded);
    void KeepPreviewLocked(PreparedPreview prepared);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::shared_ptr<const imaging::Bitmap> background_;
    bool busy_ = false;
    bool stopping_ = false;
    std::deque<PreparedPreview> previews_;  // newest first
    std::deque<DecodedPicture> decoded_;    // newest first
    std::thread worker_;
};

}  // namespace mainwindow
