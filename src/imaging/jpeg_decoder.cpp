#include "jpeg_decoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it uses size_t and FILE without declaring them
// clang-format on

#include "file_bytes.h"
#include "imaging_error.h"

namespace imaging {

namespace {

// libjpeg reports a fatal error through error_exit, which by default ends the process. Ours
// keeps the message and jumps back to the setjmp of the step that is running.
struct JpegErrorManager {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

extern "C" void JumpOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are counted by libjpeg and otherwise ignored: no output on stderr.
extern "C" void IgnoreMessage(j_common_ptr) {}

// The decoder and its error manager; destroying it releases everything libjpeg allocated,
// on the error path as well.
struct JpegSession {
    jpeg_decompress_struct info{};
    JpegErrorManager errors;

    JpegSession() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = JumpOnError;
        errors.manager.output_message = IgnoreMessage;
    }
    ~JpegSession() { jpeg_destroy_decompress(&info); }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
};

// The two steps below hold the setjmp. They have only plain locals (pointers and integers), so
// the jump back from libjpeg skips no destructor; the C++ objects live in the caller.

bool ReadHeader(JpegSession& session, const unsigned char* data, unsigned long size) {
    if (setjmp(session.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&session.info);
    jpeg_mem_src(&session.info, data, size);
    jpeg_read_header(&session.info, TRUE);
    return true;
}

void StoreRow(const jpeg_decompress_struct& info, const JSAMPLE* row, std::uint8_t* target) {
    const JDIMENSION width = info.output_width;
    switch (info.output_components) {
        case 1:
            for (JDIMENSION x = 0; x < width; ++x, target += 3) {
                target[0] = target[1] = target[2] = row[x];
            }
            break;
        case 3:
            for (JDIMENSION x = 0; x < width; ++x, target += 3, row += 3) {
                target[0] = row[2];
                target[1] = row[1];
                target[2] = row[0];
            }
            break;
        default:  // 4: inverted CMYK, the ink amounts stored as 255 - value
            for (JDIMENSION x = 0; x < width; ++x, target += 3, row += 4) {
                const unsigned black = row[3];
                target[0] = static_cast<std::uint8_t>((row[2] * black + 127) / 255);
                target[1] = static_cast<std::uint8_t>((row[1] * black + 127) / 255);
                target[2] = static_cast<std::uint8_t>((row[0] * black + 127) / 255);
            }
            break;
    }
}

bool DecodeRows(JpegSession& session, Bitmap& picture, JSAMPLE* rowBuffer) {
    if (setjmp(session.errors.jump) != 0) {
        return false;
    }
    jpeg_start_decompress(&session.info);
    if (session.info.output_width != static_cast<JDIMENSION>(picture.Width()) ||
        session.info.output_height != static_cast<JDIMENSION>(picture.Height()) ||
        (session.info.output_components != 1 && session.info.output_components != 3 &&
         session.info.output_components != 4)) {
        return false;
    }
    while (session.info.output_scanline < session.info.output_height) {
        const auto y = static_cast<int>(session.info.output_scanline);
        JSAMPROW rows[1] = {rowBuffer};
        jpeg_read_scanlines(&session.info, rows, 1);
        StoreRow(session.info, rowBuffer, picture.Row(y));
    }
    jpeg_finish_decompress(&session.info);
    return true;
}

}  // namespace

Bitmap DecodeJpeg(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels) {
    const std::string failure = "JPEG ファイル「" + name + "」を読み込めません: ";
    JpegSession session;
    if (!ReadHeader(session, file.data(), static_cast<unsigned long>(file.size()))) {
        throw ImagingError(failure + session.errors.message);
    }
    const std::int64_t width = session.info.image_width;
    const std::int64_t height = session.info.image_height;
    if (width * height > maxPixels) {
        throw ImagingError(failure + "画像が大きすぎます（" + std::to_string(width) + " × " +
                           std::to_string(height) + "、上限は " + std::to_string(maxPixels) + " ピクセル）");
    }
    Bitmap picture(static_cast<int>(width), static_cast<int>(height));
    // One row of the widest output (CMYK, four samples a pixel).
    std::vector<JSAMPLE> rowBuffer(static_cast<std::size_t>(width) * 4);
    if (!DecodeRows(session, picture, rowBuffer.data())) {
        throw ImagingError(failure + (session.errors.message[0] != '\0' ? session.errors.message
                                                                        : "対応していない色の形式です"));
    }
    return picture;
}

Bitmap ReadJpegFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return DecodeJpeg(bytes, path);
}

}  // namespace imaging
