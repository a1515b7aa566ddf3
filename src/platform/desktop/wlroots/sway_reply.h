#pragma once
// Reading sway's answer to a RUN_COMMAND message: outside text, from whatever listens on $SWAYSOCK.

#include <string>

namespace platform {

// The answer holds one result per command: {"success": true} or {"success": false, "error": "..."}.
// Throws DesktopUnavailable with sway's own words when a command was refused, or when the answer
// is not such a list.
void CheckCommandReply(const std::string& reply);

}  // namespace platform
