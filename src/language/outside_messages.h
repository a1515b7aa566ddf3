#pragma once
// The messages of the Qt-free layers (imaging, platform, fileio) in the user's language. Those
// layers write Japanese, each message from a fixed pattern with parts put in (a file name, a
// program, a reason). Here every pattern is a source text of the translation. An imaging error
// keeps its parts; any other message is matched against the patterns and rebuilt from the
// translated one with the same parts, each part that is itself a known message translated in
// turn. A message that fits no pattern comes back as it is.

#include <QString>
#include <exception>
#include <span>
#include <string>

namespace language {

QString OutsideMessage(const std::string& message);

// The message of an error as the user reads it: an imaging error rebuilt from its translated
// phrases (its pattern, the format's name when it is the general one, its reason) and its file's
// name, any other through OutsideMessage.
QString ErrorMessage(const std::exception& error);

// Every pattern and every imaging phrase, for the checks that each has its translation.
std::span<const char* const> OutsidePatterns();
std::span<const char* const> ImagingPhrases();

}  // namespace language
