#include "imaging/codecs/jpeg_reader.h"

#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it uses size_t and FILE without declaring them
#include <jerror.h>
// clang-format on

#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

// libjpeg reports a fatal error through error_exit, which by default ends the process. Ours
// keeps the message and jumps back to the setjmp of the step that is running.
struct JpegErrorManager {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool dataEnded = false;  // the picture data ended before the picture did
    bool fileEnded = false;  // the file ended before its end marker
    char fileEndMessage[JMSG_LENGTH_MAX] = {};
};

extern "C" void JumpOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are counted by libjpeg and otherwise ignored (no output on stderr), but for the one
// that says the entropy decoder ran out of data: libjpeg goes on with grey, we stop. The end of
// the file before its end marker is only noted: a file that lacks no more than that marker is
// whole.
extern "C" void NoteWarning(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER && !errors->dataEnded) {
        errors->dataEnded = true;
        (*info->err->format_message)(info, errors->message);
    }
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF && !errors->fileEnded) {
        errors->fileEnded = true;
        (*info->err->format_message)(info, errors->fileEndMessage);
    }
    if (level < 0) {
        ++info->err->num_warnings;
    }
}

// A progressive picture has every coefficient of every component at its full precision once its
// last scan has been read; a file cut between two scans leaves some coarse, or never sent.
bool EveryCoefficientComplete(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || info.coef_bits == nullptr) return true;
    for (int component = 0; component < info.num_components; ++component) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info.coef_bits[component][k] != 0) return false;
        }
    }
    return true;
}

// Inverted CMYK, the ink amounts stored as 255 - value, to blue, green, red.
void CmykToBgr(const JSAMPLE* row, JDIMENSION width, std::uint8_t* target) {
    for (JDIMENSION x = 0; x < width; ++x, target += 3, row += 4) {
        const unsigned black = row[3];
        target[0] = static_cast<std::uint8_t>((row[2] * black + 127) / 255);
        target[1] = static_cast<std::uint8_t>((row[1] * black + 127) / 255);
        target[2] = static_cast<std::uint8_t>((row[0] * black + 127) / 255);
    }
}

// Colour forms libjpeg converts to blue, green, red itself.
bool DecodesToBgr(J_COLOR_SPACE space) {
#ifdef JCS_EXTENSIONS
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
#else
    (void)space;
    return false;
#endif
}

// Other libjpeg builds (without the extensions), or unknown forms of 1 or 3 components: libjpeg's
// own output, rearranged.
void ToBgr(const JSAMPLE* row, JDIMENSION width, int components, std::uint8_t* target) {
    if (components == 1) {
        for (JDIMENSION x = 0; x < width; ++x, target += 3) {
            target[0] = target[1] = target[2] = row[x];
        }
    } else if (components == 3) {
        for (JDIMENSION x = 0; x < width; ++x, target += 3, row += 3) {
            target[0] = row[2];
            target[1] = row[1];
            target[2] = row[0];
        }
    } else {
        CmykToBgr(row, width, target);
    }
}

}  // namespace

struct JpegReader::Session {
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    bool direct = false;             // libjpeg writes blue, green, red itself
    std::vector<JSAMPLE> converted;  // otherwise one row of libjpeg's output

    Session() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = JumpOnError;
        errors.manager.emit_message = NoteWarning;
    }
    ~Session() { jpeg_destroy_decompress(&info); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// The steps below hold the setjmp. They have only plain locals (pointers and integers), so the
// jump back from libjpeg skips no destructor; the C++ objects live in the session.

namespace {

bool CreateFromMemory(jpeg_decompress_struct& info, JpegErrorManager& errors, const std::uint8_t* data,
                      std::size_t size) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    return true;
}

bool CreateFromFile(jpeg_decompress_struct& info, JpegErrorManager& errors, std::FILE* file) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    return true;
}

bool ReadHeaderStep(jpeg_decompress_struct& info, JpegErrorManager& errors) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_read_header(&info, TRUE);
    return true;
}

bool StartStep(jpeg_decompress_struct& info, JpegErrorManager& errors, bool direct) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
#ifdef JCS_EXTENSIONS
    if (direct) {
        info.out_color_space = JCS_EXT_BGR;
    }
#else
    (void)direct;
#endif
    jpeg_start_decompress(&info);
    return true;
}

int ReadStep(jpeg_decompress_struct& info, JpegErrorManager& errors, JSAMPARRAY rows, int count) {
    if (setjmp(errors.jump) != 0) {
        return -1;
    }
    return static_cast<int>(jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count)));
}

#ifdef JCS_EXTENSIONS
bool CropStep(jpeg_decompress_struct& info, JpegErrorManager& errors, JDIMENSION& x, JDIMENSION& width) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_crop_scanline(&info, &x, &width);
    return true;
}

bool SkipStep(jpeg_decompress_struct& info, JpegErrorManager& errors, JDIMENSION count) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    return jpeg_skip_scanlines(&info, count) == count;
}
#endif

bool FinishStep(jpeg_decompress_struct& info, JpegErrorManager& errors) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

JpegReader::JpegReader(const std::uint8_t* data, std::size_t size) : session_(std::make_unique<Session>()) {
    Succeeded(CreateFromMemory(session_->info, session_->errors, data, size));
}

JpegReader::JpegReader(std::FILE* file) : session_(std::make_unique<Session>()) {
    Succeeded(CreateFromFile(session_->info, session_->errors, file));
}

JpegReader::~JpegReader() = default;

bool JpegReader::Succeeded(bool stepSucceeded) {
    if (stepSucceeded && !session_->errors.dataEnded) {
        return true;
    }
    message_ = session_->errors.message;
    return false;
}

Phrase JpegReader::Reason(const std::string& file) const {
    if (message_.empty()) {
        return Phrase{messages::kUnsupportedColour, {}};
    }
    const JpegErrorManager& errors = session_->errors;
    const char* phrase = errors.dataEnded                                ? messages::kTruncated
                         : errors.manager.msg_code == JERR_OUT_OF_MEMORY ? messages::kOutOfMemory
                                                                         : messages::kDamaged;
    return LibraryReason("libjpeg", message_, file, phrase);
}

bool JpegReader::ReadHeader() {
    return message_.empty() && Succeeded(ReadHeaderStep(session_->info, session_->errors));
}

int JpegReader::Width() const { return static_cast<int>(session_->info.image_width); }
int JpegReader::Height() const { return static_cast<int>(session_->info.image_height); }
int JpegReader::RowsRead() const { return static_cast<int>(session_->info.output_scanline); }

bool JpegReader::Start() {
    Session& s = *session_;
    s.direct = DecodesToBgr(s.info.jpeg_color_space);
    // A progressive picture is read whole here; cut between two of its scans, no data runs out in
    // the middle of a scan, but the picture stays coarse where the missing scans would refine it.
    const bool started = StartStep(s.info, s.errors, s.direct);
    if (started && s.errors.fileEnded && !s.errors.dataEnded && !EveryCoefficientComplete(s.info)) {
        s.errors.dataEnded = true;
        std::memcpy(s.errors.message, s.errors.fileEndMessage, sizeof s.errors.message);
    }
    if (!Succeeded(started)) {
        return false;
    }
    const int components = s.info.output_components;
    if (s.info.output_width != s.info.image_width || s.info.output_height != s.info.image_height ||
        (components != 1 && components != 3 && components != 4) || (s.direct && components != 3)) {
        return false;
    }
    if (!s.direct) {
        s.converted.resize(static_cast<std::size_t>(s.info.output_width) *
                           static_cast<std::size_t>(components));
    }
    return true;
}

int JpegReader::ReadRows(std::uint8_t* const* rows, int count) {
    Session& s = *session_;
    int read = 0;
    if (s.direct) {
        read = ReadStep(s.info, s.errors, const_cast<JSAMPARRAY>(rows), count);
    } else if (count > 0) {
        JSAMPROW row = s.converted.data();
        read = ReadStep(s.info, s.errors, &row, 1);
        if (read == 1) {
            ToBgr(row, s.info.output_width, s.info.output_components, rows[0]);
        }
    }
    return Succeeded(read >= 0) ? read : -1;
}

int JpegReader::OutputWidth() const { return static_cast<int>(session_->info.output_width); }

bool JpegReader::CropColumns(int& x, int& width) {
#ifdef JCS_EXTENSIONS
    Session& s = *session_;
    JDIMENSION left = static_cast<JDIMENSION>(x);
    JDIMENSION columns = static_cast<JDIMENSION>(width);
    if (!Succeeded(CropStep(s.info, s.errors, left, columns))) {
        return false;
    }
    x = static_cast<int>(left);
    width = static_cast<int>(columns);
    return true;
#else
    (void)x;
    (void)width;
    return false;
#endif
}

bool JpegReader::SkipRows(int count) {
#ifdef JCS_EXTENSIONS
    Session& s = *session_;
    return Succeeded(SkipStep(s.info, s.errors, static_cast<JDIMENSION>(count)));
#else
    (void)count;
    return false;
#endif
}

bool JpegReader::Finish() { return Succeeded(FinishStep(session_->info, session_->errors)); }

}  // namespace imaging
