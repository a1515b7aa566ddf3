/*
 * Collects output in a temporary file beside the target and renames it over the target in Commit.
 * The methods share file_: while it is not null, a temporary file is open and still has to be
 * removed. Commit and Fail both set it to null, so the destructor then leaves the files alone, and
 * there is no stream left to write to.
 */
#include "imaging/atomic_file_writer.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "imaging/imaging_error.h"

namespace imaging {

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {
    std::random_device seed;
    std::mt19937 random(seed());
    // "x": the temporary file must be new, never someone else's file of the same name.
    for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
        // A name already taken makes the open fail, and the next attempt draws another number from
        // 0 to 999999.
        temporaryPath_ = path_ + ".tmp" + std::to_string(random() % 1000000);
        file_ = std::fopen(temporaryPath_.c_str(), "wbx");
    }
    if (file_ == nullptr) {
        throw ImagingError("ファイル「" + path_ + "」を作成できません");
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
        std::remove(temporaryPath_.c_str());
    }
}

void AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
        Fail();
    }
}

void AtomicFileWriter::Commit() {
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code error;
    if (flushed && closed) {
        // The overload with an error code does not throw, so the temporary file can be removed
        // before the exception below.
        std::filesystem::rename(temporaryPath_, path_, error);
    }
    if (!flushed || !closed || error) {
        std::remove(temporaryPath_.c_str());
        throw ImagingError("ファイル「" + path_ + "」に書き込めません");
    }
}

void AtomicFileWriter::Fail() {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporaryPath_.c_str());
    throw ImagingError("ファイル「" + path_ + "」に書き込めません");
}

}  // namespace imaging
