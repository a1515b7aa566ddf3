#pragma once
// For fuzzers of decoders that read a file: the input written to a file of this process, and a
// length scaled by eighths (never below 1).

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

// Writes `size` bytes to "$TMPDIR/kelvane-fuzz-<name>-<pid>.jpg" and returns its path.
inline const std::string& WriteInputFile(const char* name, const std::uint8_t* data, std::size_t size) {
    static const std::string path = [name] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder ? folder : "/tmp") + "/kelvane-fuzz-" + name + "-" +
               std::to_string(getpid()) + ".jpg";
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

inline int Scaled(int length, int eighths) {
    return std::max(1, static_cast<int>(std::int64_t{length} * eighths / 8));
}

}  // namespace fuzzing
