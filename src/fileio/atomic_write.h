#pragma once
// Replacing a file so that a stop at any moment leaves either the old or the new file: the new
// contents go to a hidden, freshly created file in the same folder, which is flushed to the disk and
// then renamed over the old one. A symbolic link is followed and its target replaced; an existing
// file keeps its permissions and owner. A file or folder without any write permission counts as
// read-only and is refused, also for the superuser, as the read-only attribute is on other systems.
// A failed write changes nothing and leaves no stray file behind.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

enum class WriteStatus {
    kOk,
    kCannotCreate,  // the folder is missing or refuses new files
    kCannotWrite,   // the target refuses (not a regular file, read-only), or writing or renaming failed
};

// Streams the new contents piece by piece; Commit() puts them in place. A writer destroyed without
// Commit() removes its temporary file and leaves the target as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // One piece of the contents, somewhere in memory.
    struct Piece {
        const void* data;
        std::size_t size;
    };

    // Once something failed, further writes do nothing and Commit() reports the failure.
    void Write(const void* data, std::size_t size);
    // The pieces in their order, handed to the system together from where they are (writev)
    // instead of gathered in a buffer first: for contents that lie in memory already in many
    // pieces, such as the rows of a picture.
    void Write(std::span<const Piece> pieces);
    WriteStatus Commit();

private:
    bool Flush();
    void Discard();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    unsigned keptMode_ = 0;
    bool keepOwner_ = false;
    unsigned ownerUser_ = 0;
    unsigned ownerGroup_ = 0;
    WriteStatus status_ = WriteStatus::kOk;
    std::vector<char> buffer_;
};

// Writes `content` as the file at `path` (created when missing), with AtomicFileWriter.
WriteStatus ReplaceFileAtomically(const std::string& path, std::string_view content);

// Removes what writers of `path` left behind when their process ended before they could finish
// (kill -9, a power cut): the hidden temporaries beside it, ".<name>.<pid>.<n>.tmp", whose process
// <pid> no longer runs. Nothing else is touched, also no temporary of a writer still at work.
void RemoveStaleTemporaries(const std::string& path);

// True when the existing file or folder may be written: we have write permission and it carries at
// least one write bit.
bool IsWritable(const std::string& path);

}  // namespace fileio
