#pragma once
// Reading pcmanfm's desktop-items file (<profile>/desktop-items-0.conf), outside text that pcmanfm
// or anyone else may have written.

#include <string>

#include "platform/desktop/desktop_file_manager.h"

namespace platform {

// The values of group "*" of pcmanfm's desktop-items file, as pcmanfm wrote them (it neither quotes
// nor escapes): the picture, the mode and the desktop colour; empty ones where the text has none.
DesktopFileManager::Settings ParseLxdeDesktopItems(const std::string& text);

}  // namespace platform
