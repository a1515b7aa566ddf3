/*
 * Plain string searches pull values out of printed replies without parsing them, so the results
 * depend on the exact spacing and quoting.
 */
#include "dbus_menu_text.h"

namespace testsupport {

std::vector<std::string> Quoted(const std::string& text) {
    std::vector<std::string> found;
    for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 1)) {
        const size_t end = text.find('\'', at + 1);
        if (end == std::string::npos) break;
        found.push_back(text.substr(at + 1, end - at - 1));
        // Continue after the closing quote, or it would open the next text: in "('a', 'b')" the
        // quote at 3 closes, and 6 opens.
        at = end;
    }
    return found;
}

std::vector<std::string> MenuLabels(const std::string& layout) {
    std::vector<std::string> labels;
    const std::string key = "'label': <'";
    for (size_t at = layout.find(key); at != std::string::npos; at = layout.find(key, at + 1)) {
        const size_t start = at + key.size();
        labels.push_back(layout.substr(start, layout.find('\'', start) - start));
    }
    return labels;
}

std::string MenuItemId(const std::string& layout, const std::string& label) {
    // An item is "(ID, {properties}, [children])"; its label is among the properties.
    const size_t at = layout.find("'label': <'" + label + "'>");
    // Back to the properties' brace first, then to the parenthesis before it, where the id starts.
    const size_t item =
        at == std::string::npos ? std::string::npos : layout.rfind("(", layout.rfind("{", at));
    // stoi stops at the comma: "12, {" gives "12".
    return item == std::string::npos ? "" : std::to_string(std::stoi(layout.substr(item + 1)));
}

}  // namespace testsupport
