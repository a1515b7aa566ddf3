#pragma once
// Replacing a file's contents so that a stop at any moment leaves either the old or the new file:
// the new contents go to a fresh file in the same folder, which is then renamed over the old one.

#include <string>

namespace platform {

// Writes `content` as the file at `path` (created when missing). A symbolic link is followed and
// its target replaced; an existing file keeps its permissions and owner. A file or folder without
// any write permission counts as read-only and is refused, also for the superuser. Returns false
// when the system refuses the write; nothing is changed then and no stray file is left behind.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

}  // namespace platform
