/*
 * Puts an error's message together from the inside out: the reason's phrase takes its own numbers
 * first, and the finished reason then goes into the outer pattern as %3.
 */
#include "imaging/imaging_error.h"

#include <cstdio>

#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

std::string Message(const char* pattern, const std::string& file, const std::string& format,
                    const Phrase& reason) {
    const std::string parts[] = {file, format, Fill(reason.text, reason.arguments)};
    return Fill(pattern, parts);
}

}  // namespace

std::string Fill(std::string_view text, std::span<const std::string> arguments) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length check comes first, so a % that ends the text is copied as it is. Only one
        // digit counts: "%12" gives argument 1 followed by a plain 2.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < arguments.size()) {
                filled += arguments[index];
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

// The base class is built before the members, so Message reads the strings before the moves take
// them.
ImagingError::ImagingError(const char* pattern, std::string file, std::string format, Phrase reason)
    : std::runtime_error(Message(pattern, file, format, reason)),
      pattern_(pattern),
      file_(std::move(file)),
      format_(std::move(format)),
      reason_(std::move(reason)) {}

ImagingError::ImagingError(Phrase reason) : ImagingError(messages::kReasonAlone, {}, {}, std::move(reason)) {}

Phrase LibraryReason(std::string_view library, std::string_view text, const std::string& file,
                     const char* phrase) {
    if (!text.empty()) {
        // A string_view need not end in a null character, so each length is passed as a precision.
        std::fprintf(stderr, "%.*s: %s: %.*s\n", static_cast<int>(library.size()), library.data(),
                     file.c_str(), static_cast<int>(text.size()), text.data());
    }
    return Phrase{phrase, {}};
}

}  // namespace imaging
