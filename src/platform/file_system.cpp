/*
 * Reads a regular file whole and tests a path for write permission through direct POSIX calls,
 * reporting a failed call only through the return value.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::optional<std::string> ReadFileText(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat status {};
    // The check is made on the open descriptor, so it describes the very file that is read. An
    // empty regular file gives an empty string, not nothing.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.emplace();
        char buffer[65536];
        for (;;) {
            ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                text->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                // A read that fails midway drops the bytes gathered so far; an interrupted one is
                // tried again.
                text.reset();
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

bool IsWritable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

}  // namespace platform
