#pragma once
// One JPEG decoding session with libjpeg, row by row, for the decoders built on it (a whole
// picture, or rows streamed into the resampler). Full size, the decoder's default parameters;
// the rows come out as 24-bit blue, green, red: libjpeg-turbo writes that order itself for
// colour and grey pictures, and CMYK pictures (as written by Adobe programs, stored inverted)
// are converted here. libjpeg's fatal errors end the step that is running, which then returns
// false, and the message is kept. Of its warnings one is an error too: picture data that ends
// before the picture does (a file cut short, or a marker met inside the data), whose missing
// part libjpeg would fill with grey; the others (such as extra bytes before a marker, or a file
// that lacks only its end marker) are not. No libjpeg type reaches this header.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "imaging/imaging_error.h"

namespace imaging {

// How many rows the decoders ask ReadRows for at a time: libjpeg hands out at most a few rows per
// call, so asking for more costs nothing.
constexpr int kJpegRowsPerRead = 16;

class JpegReader {
public:
    // Reads from memory, or from an open file (not closed here) from its current position.
    JpegReader(const std::uint8_t* data, std::size_t size);
    explicit JpegReader(std::FILE* file);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads the header; then Width() and Height() are the picture's size.
    bool ReadHeader();
    int Width() const;
    int Height() const;

    // Starts decoding. False on an error or a colour form this decoder does not know.
    bool Start();
    // Decodes the next rows, at most `count`, into rows[0 ...] (each of 3 x width bytes);
    // returns how many, or -1 on an error. Call until every row is read.
    int ReadRows(std::uint8_t* const* rows, int count);
    int RowsRead() const;
    // Decoding only a part of the picture (libjpeg-turbo; false elsewhere, and on an error).
    // After Start and before the first row: only the columns from `x` for `width` are decoded,
    // widened by libjpeg to its block boundaries (x moves left, width grows); the rows read are
    // then OutputWidth() pixels wide and start at the widened x.
    bool CropColumns(int& x, int& width);
    int OutputWidth() const;
    // Passes over the next `count` rows without converting them (their data is still read).
    bool SkipRows(int count);
    // Reads what follows the last row (libjpeg checks the end of the data).
    bool Finish();

    // libjpeg's message of the error that ended a step; empty when the colour form was unknown.
    const std::string& Message() const { return message_; }
    // The reason of that error as a phrase of imaging_messages.h; libjpeg's own message goes to
    // standard error, naming `file`.
    Phrase Reason(const std::string& file) const;

private:
    struct Session;
    // Keeps the message of a step that failed, or that met picture data ending early; false then.
    bool Succeeded(bool stepSucceeded);

    std::unique_ptr<Session> session_;
    std::string message_;
};

}  // namespace imaging
