#pragma once
// Writes a file so that it is either replaced whole or left as it was: the bytes go to a
// temporary file in the same folder, which is renamed over the target only after everything
// was written and flushed. A writer destroyed without Commit() removes its temporary file.

#include <cstddef>
#include <cstdio>
#include <string>

namespace imaging {

class AtomicFileWriter {
public:
    // Creates the temporary file; throws ImagingError naming `path` when that fails.
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Throws ImagingError naming the target when a write fails.
    void Write(const void* data, std::size_t size);
    // Flushes, closes and renames the temporary file over the target.
    void Commit();

private:
    [[noreturn]] void Fail();

    std::string path_;
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
};

}  // namespace imaging
