#pragma once
// Small file-system helpers shared by the settings file and the program paths.

#include <optional>
#include <string>

namespace platform {

// The bytes of a regular file; nothing when it is missing, not a regular file, or unreadable.
std::optional<std::string> ReadFileText(const std::string& path);

// True when the existing file or folder may be written: we have write permission and it carries at
// least one write bit (a file or folder without any counts as read-only, also for the superuser,
// as the read-only attribute does on other systems).
bool IsWritable(const std::string& path);

}  // namespace platform
