// Any text as a KConfig value and as the Plasma shell's containment file: a value comes back with
// its escapes undone, never longer than it was, and as it was when it holds no backslash; the file
// gives the shown wallpaper or nothing, never a crash or an exception.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/desktop/kde/plasma_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string value = platform::UnescapeKConfigValue(text);
    if (value.size() > text.size()) __builtin_trap();
    if (text.find('\\') == std::string::npos && value != text) __builtin_trap();
    (void)platform::ShownPlasmaWallpaper(text);
    return 0;
}
