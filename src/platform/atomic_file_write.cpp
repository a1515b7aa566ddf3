#include "platform/atomic_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "platform/file_system.h"

namespace platform {
namespace {

bool WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t count = ::write(fd, content.data() + done, content.size() - done);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// A new file beside the target, named after it and hidden; created exclusively so that two writers
// never share one.
int CreateSiblingFile(const std::filesystem::path& target, mode_t mode, std::filesystem::path& created) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                           std::to_string(counter++) + ".tmp";
        created = target.parent_path() / name;
        int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error) return false;

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) return false;
        target = fs::canonical(target, error);  // write through a symbolic link, not over it
        if (error || !IsWritable(target)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    if (!IsWritable(target.parent_path())) return false;

    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    fs::path temporary;
    int fd = CreateSiblingFile(target, mode, temporary);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content);
    if (ok && exists) {
        // Keep the old file's owner and exact permissions (the umask may have cut some bits).
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Not permitted for an ordinary user on another's file; the permissions still follow.
        }
        ok = ::fchmod(fd, mode) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

}  // namespace platform
