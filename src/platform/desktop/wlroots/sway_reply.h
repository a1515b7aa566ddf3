#pragma once
// Reading sway's answer to a RUN_COMMAND message: outside text, from whatever listens on $SWAYSOCK.

#include <string>
#include <vector>

#include "imaging/geometry/screen_geometry.h"

namespace platform {

// The answer holds one result per command: {"success": true} or {"success": false, "error": "..."}.
// Throws DesktopUnavailable with sway's own words when a command was refused, or when the answer
// is not such a list.
void CheckCommandReply(const std::string& reply);

// One output as GET_OUTPUTS describes it: its name and its rectangle in the layout.
struct SwayOutput {
    std::string name;
    imaging::Rect rect;
    friend bool operator==(const SwayOutput&, const SwayOutput&) = default;
};

// The active outputs of a GET_OUTPUTS answer; anything else in it is skipped, and an answer that is
// no list gives none.
std::vector<SwayOutput> ParseOutputs(const std::string& reply);

}  // namespace platform
