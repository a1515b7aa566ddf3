// Any text as pcmanfm's desktop-items file: the values read never span lines, and a group "*"
// added after the text is the one that counts, whatever the text before it holds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/desktop/lxde/lxde_desktop_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::DesktopFileManager::Settings read = platform::ParseLxdeDesktopItems(text);
    for (const std::string* value : {&read.wallpaper, &read.mode, &read.colour})
        if (value->find('\n') != std::string::npos) __builtin_trap();
    const platform::DesktopFileManager::Settings last = platform::ParseLxdeDesktopItems(
        text + "\n[*]\nwallpaper=/p/a.jpg\nwallpaper_mode=fit\ndesktop_bg=#102030\n");
    if (last.wallpaper != "/p/a.jpg" || last.mode != "fit" || last.colour != "#102030") __builtin_trap();
    return 0;
}
