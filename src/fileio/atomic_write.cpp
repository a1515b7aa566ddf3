#include "fileio/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string_view>

namespace fileio {
namespace {

namespace fs = std::filesystem;

// Pieces are gathered up to this size, so that a writer of small pieces makes few system calls.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::write(fd, data + done, size - done);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

constexpr std::string_view kTemporaryEnd = ".tmp";

// ".<name>.": the start of every temporary of the target `name`; "<pid>.<n>.tmp" follows.
std::string TemporaryStart(const fs::path& target) {
    std::string start(1, '.');  // piece by piece: GCC 12 at -O3 warns (-Wrestrict) on a literal + a string
    start += target.filename().string();
    start += '.';
    return start;
}

// A new file beside the target, named after it and hidden; created exclusively so that two writers
// never share one, and never someone else's file of the same name is written.
int CreateSiblingFile(const fs::path& target, mode_t mode, std::string& created) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryStart(target);
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(counter++);
        name += kTemporaryEnd;
        created = (target.parent_path() / name).string();
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id in a temporary's name of our pattern; 0 for any other name.
pid_t WriterOf(std::string_view name, std::string_view start) {
    if (!name.starts_with(start) || !name.ends_with(kTemporaryEnd)) return 0;
    name.remove_prefix(start.size());
    name.remove_suffix(kTemporaryEnd.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || !AllDigits(name.substr(0, dot)) || !AllDigits(name.substr(dot + 1)))
        return 0;
    const long pid = std::stol(std::string(name.substr(0, dot)));
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// A process that we may not signal still runs.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Makes the rename itself durable.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path) {
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error) {
        status_ = WriteStatus::kCannotCreate;
        return;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            status_ = WriteStatus::kCannotWrite;
            return;
        }
        target = fs::canonical(target, error);  // write through a symbolic link, not over it
        if (error || !IsWritable(target)) {
            status_ = WriteStatus::kCannotWrite;
            return;
        }
        keptMode_ = existing.st_mode & 07777;
        keepOwner_ = true;
        ownerUser_ = existing.st_uid;
        ownerGroup_ = existing.st_gid;
    } else if (errno != ENOENT) {
        status_ = WriteStatus::kCannotCreate;
        return;
    }
    if (!IsWritable(target.parent_path())) {
        status_ = WriteStatus::kCannotCreate;
        return;
    }
    fd_ = CreateSiblingFile(target, exists ? keptMode_ : 0666, temporary_);
    if (fd_ < 0) {
        status_ = WriteStatus::kCannotCreate;
        return;
    }
    target_ = target.string();
    buffer_.reserve(kBufferBytes);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || size == 0) return;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kBufferBytes && !Flush()) return;
    if (size >= kBufferBytes) {
        if (!WriteAll(fd_, bytes, size)) {
            Discard();
            status_ = WriteStatus::kCannotWrite;
        }
        return;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void AtomicFileWriter::Write(std::span<const Piece> pieces) {
    if (fd_ < 0 || !Flush()) return;
    std::vector<iovec> vectors;
    for (const Piece& piece : pieces) {
        if (piece.size != 0) vectors.push_back(iovec{const_cast<void*>(piece.data), piece.size});
    }
    std::size_t next = 0;  // the first vector not yet written whole
    while (next < vectors.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        const ssize_t written = ::writev(fd_, &vectors[next], count);
        if (written < 0) {
            if (errno == EINTR) continue;
            Discard();
            status_ = WriteStatus::kCannotWrite;
            return;
        }
        // A short write: the vectors written whole are passed, the one cut short goes on from its cut.
        auto left = static_cast<std::size_t>(written);
        while (next < vectors.size() && left >= vectors[next].iov_len) left -= vectors[next++].iov_len;
        if (left != 0) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + left;
            vectors[next].iov_len -= left;
        }
    }
}

WriteStatus AtomicFileWriter::Commit() {
    if (fd_ < 0) return status_;
    if (!Flush()) return status_;
    bool ok = true;
    if (keepOwner_) {
        // Keep the old file's owner and exact permissions (the umask may have cut some bits).
        if (::fchown(fd_, ownerUser_, ownerGroup_) != 0) {
            // Not permitted for an ordinary user on another's file; the permissions still follow.
        }
        ok = ::fchmod(fd_, keptMode_) == 0;
    }
    ok = ok && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary_.c_str());
        status_ = WriteStatus::kCannotWrite;
        return status_;
    }
    SyncFolder(fs::path(target_).parent_path());
    return status_;
}

bool AtomicFileWriter::Flush() {
    const bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!ok) {
        Discard();
        status_ = WriteStatus::kCannotWrite;
    }
    return ok;
}

void AtomicFileWriter::Discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

WriteStatus ReplaceFileAtomically(const std::string& path, std::string_view content) {
    AtomicFileWriter writer(path);
    writer.Write(content.data(), content.size());
    return writer.Commit();
}

void RemoveStaleTemporaries(const std::string& path) {
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error) return;
    const fs::path canonical = fs::canonical(target, error);  // writers write through a link
    if (!error) target = canonical;
    const std::string start = TemporaryStart(target);
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const pid_t writer = WriterOf(entry->path().filename().native(), start);
        if (writer == 0 || ProcessRuns(writer)) continue;
        std::error_code typeError;
        if (entry->is_symlink(typeError) || !entry->is_regular_file(typeError)) continue;
        ::unlink(entry->path().c_str());
    }
}

bool IsWritable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

}  // namespace fileio
