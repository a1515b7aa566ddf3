#pragma once
// The messages of the Qt-free layers (imaging, platform, fileio) in the user's language. Those
// layers write Japanese, each message from a fixed pattern with parts put in (a file name, a
// program, a reason). Here every pattern is a source text of the translation: a message is matched
// against the patterns and rebuilt from the translated one with the same parts, each part that is
// itself a known message translated in turn. A message that fits no pattern comes back as it is.

#include <QString>
#include <span>
#include <string>

namespace language {

QString OutsideMessage(const std::string& message);

// Every pattern, for the check that each has its translation.
std::span<const char* const> OutsidePatterns();

}  // namespace language
