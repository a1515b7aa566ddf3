#pragma once
// The one error type of the imaging library. It keeps the parts of its message: a pattern of
// imaging_messages.h, the file's name, the format's name and the reason (a phrase of
// imaging_messages.h with its numbers), so that a user interface can translate each phrase;
// what() is the Japanese message put together, ready to be shown as it is.
//
// A decoding library's own text never becomes a reason: LibraryReason writes it to standard
// error for those who debug and gives a fixed phrase instead.

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace imaging {

// A phrase of imaging_messages.h and what fills its %1, %2, ...
struct Phrase {
    Phrase() = default;
    // Not explicit: a phrase without numbers is written as itself.
    Phrase(const char* phraseText, std::vector<std::string> phraseArguments = {})
        : text(phraseText), arguments(std::move(phraseArguments)) {}

    const char* text = "";
    std::vector<std::string> arguments;
};

// `text` with each %1 ... %9 replaced by arguments[0 ... 8], in one pass; a % not followed by a
// digit with an argument stays as it is.
std::string Fill(std::string_view text, std::span<const std::string> arguments);

class ImagingError : public std::runtime_error {
public:
    // `pattern`: %1 `file`, %2 `format`, %3 the reason.
    ImagingError(const char* pattern, std::string file, std::string format = {}, Phrase reason = {});
    // A failure of no file: the reason alone.
    explicit ImagingError(Phrase reason);

    const char* Pattern() const { return pattern_; }
    const std::string& File() const { return file_; }
    const std::string& FormatName() const { return format_; }
    const Phrase& Reason() const { return reason_; }

private:
    const char* pattern_;
    std::string file_;
    std::string format_;
    Phrase reason_;
};

// Writes "<library>: <file>: <text>" to standard error (when there is a text) and gives `phrase`
// as the reason.
Phrase LibraryReason(std::string_view library, std::string_view text, const std::string& file,
                     const char* phrase);

}  // namespace imaging
