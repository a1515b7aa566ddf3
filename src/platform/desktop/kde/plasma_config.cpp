/*
 * Works out from the text of the containment file which plugin, picture, fill mode and colour the
 * desktop shows. Groups turns the text into a map from full group header to unescaped values.
 * ShownPlasmaWallpaper picks a desktop containment from it by screen and number, then finds the
 * image plugin's settings by extending that containment's header. Nothing is kept between calls,
 * and lines that fit no pattern are skipped without an error.
 */
#include "platform/desktop/kde/plasma_config.h"

#include <charconv>
#include <map>
#include <sstream>

#include "platform/session/profile_integer.h"

namespace platform {
namespace {

using Group = std::map<std::string, std::string>;

// Returns -1 for anything but a hex digit, by which UnescapeKConfigValue recognises an incomplete
// \x escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every group by its full header ("[Containments][1][Wallpaper][org.kde.image][General]").
std::map<std::string, Group> Groups(const std::string& text) {
    std::map<std::string, Group> groups;
    std::istringstream lines(text);
    std::string line;
    Group* current = nullptr;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // A header that appears twice continues the same group, later keys replacing earlier
            // ones. The pointer stays valid as groups are added, because std::map does not move
            // its elements.
            current = &groups[line];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        // "Key[$e]" carries flags; "Key[de]" is a translation, not the value itself.
        const std::size_t bracket = key.find('[');
        if (bracket != std::string::npos) {
            if (key.compare(bracket, 2, "[$") != 0) continue;
            key.erase(bracket);
        }
        std::string value = line.substr(equals + 1);
        // Leading spaces go before the escapes are undone, so a first space written as \s
        // survives.
        const std::size_t start = value.find_first_not_of(' ');
        value = start == std::string::npos ? "" : value.substr(start);
        (*current)[key] = UnescapeKConfigValue(value);
    }
    return groups;
}

// "[Containments][12]" → 12; anything else, also a number too large for a long, → -1.
long ContainmentNumber(const std::string& header) {
    const std::string prefix = "[Containments][";
    // Subgroups such as "[Containments][12][General]" pass this test too; what is left of them,
    // "12][General", fails the digit check below.
    if (header.compare(0, prefix.size(), prefix) != 0 || header.back() != ']') return -1;
    const std::string number = header.substr(prefix.size(), header.size() - prefix.size() - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    long value = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc{} && end == number.data() + number.size() ? value : -1;
}

}  // namespace

std::string UnescapeKConfigValue(const std::string& value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 'n':
                result += '\n';
                break;
            case 't':
                result += '\t';
                break;
            case 'r':
                result += '\r';
                break;
            case 's':
                result += ' ';
                break;
            case 'x':
                // i stands on the x, so both digits must lie within the value at i + 1 and i + 2.
                // "\x41" gives 4 * 16 + 1 = 65, the letter A.
                if (i + 2 < value.size() && HexValue(value[i + 1]) >= 0 && HexValue(value[i + 2]) >= 0) {
                    result += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
                    i += 2;
                } else {
                    // i stays on the x, so whatever follows is handled by the next rounds like
                    // other text.
                    result += "\\x";
                }
                break;
            default:
                result += next;
                break;  // "\\" and any other escaped character
        }
    }
    return result;
}

std::optional<PlasmaWallpaper> ShownPlasmaWallpaper(const std::string& appletsrc) {
    const std::map<std::string, Group> groups = Groups(appletsrc);
    // Desktop containments (panels have no wallpaper) by number; the one on the first screen wins.
    std::map<long, const std::string*> desktops;
    for (const auto& [header, group] : groups) {
        const long number = ContainmentNumber(header);
        // Keyed by number, containment 2 comes before 10; sorted by header text, 10 would come
        // first. The pointers refer to keys in `groups`, which must outlive them unchanged.
        if (number >= 0 && group.contains("wallpaperplugin")) desktops[number] = &header;
    }
    // The lowest-numbered desktop, kept when none has lastScreen 0.
    const std::string* shown = desktops.empty() ? nullptr : desktops.begin()->second;
    for (const auto& [number, header] : desktops) {
        const Group& group = groups.at(*header);
        if (auto screen = group.find("lastScreen"); screen != group.end() && screen->second == "0") {
            shown = header;
            break;
        }
    }
    if (!shown) return std::nullopt;
    PlasmaWallpaper wallpaper;
    // at() finds the key, since a group without it never enters `desktops`.
    wallpaper.plugin = groups.at(*shown).at("wallpaperplugin");
    // Looked up whichever plugin is active, so the picture, fill mode and colour may be filled in
    // beside another plugin's name.
    const auto image = groups.find(*shown + "[Wallpaper][org.kde.image][General]");
    if (image != groups.end()) {
        if (auto found = image->second.find("Image"); found != image->second.end())
            wallpaper.image = found->second;
        if (auto found = image->second.find("FillMode"); found != image->second.end())
            wallpaper.fillMode = ParseProfileInteger(found->second);
        if (auto found = image->second.find("Color"); found != image->second.end())
            wallpaper.colour = found->second;
    }
    return wallpaper;
}

}  // namespace platform
