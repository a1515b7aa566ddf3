/*
 * Opens regular files by descriptor and reads them whole into a string or a byte vector. Both
 * ReadWholeFile overloads go through the template ReadInto, which gets descriptor and size from
 * OpenRegularFile and closes the descriptor itself. ReadToEnd stands apart: it reads through a
 * stream and needs no size beforehand.
 */
#include "fileio/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace fileio {
namespace {

template <typename Bytes>
ReadStatus ReadInto(const std::string& path, Bytes& bytes, std::uintmax_t maxBytes) {
    bytes.clear();
    const OpenedFile file = OpenRegularFile(path, maxBytes);
    if (file.status != ReadStatus::kOk) return file.status;
    bytes.resize(static_cast<std::size_t>(file.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        // The file ends earlier than its size at opening said; the resize after the loop drops the
        // unread rest.
        if (count == 0) break;
        if (count < 0) {
            // A signal came before any byte was read: done is unchanged, so the same read is
            // repeated.
            if (errno == EINTR) continue;
            ::close(file.fd);
            bytes.clear();
            return ReadStatus::kCannotRead;
        }
        done += static_cast<std::size_t>(count);
    }
    ::close(file.fd);
    bytes.resize(done);
    return ReadStatus::kOk;
}

}  // namespace

OpenedFile OpenRegularFile(const std::string& path, std::uintmax_t maxBytes) {
    struct stat status {};
    // Asked by name first, so that a device or pipe found here is refused without being opened.
    if (::stat(path.c_str(), &status) != 0) return {ReadStatus::kMissing};
    if (!S_ISREG(status.st_mode)) return {ReadStatus::kNotRegularFile};
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return {ReadStatus::kTooLarge};
    // Without O_NONBLOCK, opening a pipe that has no writer would wait for one. O_CLOEXEC keeps
    // the descriptor out of programs started with exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {ReadStatus::kCannotOpen};
    // The name may have been given to another file meanwhile: judge the one that was opened.
    ReadStatus opened = ReadStatus::kOk;
    if (::fstat(fd, &status) != 0) {
        opened = ReadStatus::kCannotRead;
    } else if (!S_ISREG(status.st_mode)) {
        opened = ReadStatus::kNotRegularFile;
    } else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        opened = ReadStatus::kTooLarge;
    }
    if (opened != ReadStatus::kOk) {
        ::close(fd);
        return {opened};
    }
    return {ReadStatus::kOk, fd, static_cast<std::uintmax_t>(status.st_size)};
}

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::uintmax_t maxBytes) {
    return ReadInto(path, bytes, maxBytes);
}

ReadStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::uintmax_t maxBytes) {
    return ReadInto(path, bytes, maxBytes);
}

std::string ReadToEnd(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace fileio
