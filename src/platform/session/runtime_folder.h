#pragma once
// The folder for Kelvane's files that live as long as the session (links handed to a compositor,
// the process id of a helper): $XDG_RUNTIME_DIR/kelvane, or kelvane-<uid> in the temporary folder
// without one. Created, for the user alone, when missing.

#include <string>

namespace platform {

std::string RuntimeFolder();

}  // namespace platform
