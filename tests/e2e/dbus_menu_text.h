#pragma once
// Reading what gdbus prints for the StatusNotifierItem watcher and an item's dbusmenu.

#include <string>
#include <vector>

namespace testsupport {

// The texts between single quotes, in order ("('a', 'b')" gives a, b).
std::vector<std::string> Quoted(const std::string& text);

// The labels of a GetLayout reply's items, in order (separators have none; "_" marks the
// accelerator).
std::vector<std::string> MenuLabels(const std::string& layout);

// The id of the item with that label in a GetLayout reply, as text; "" when there is none.
std::string MenuItemId(const std::string& layout, const std::string& label);

}  // namespace testsupport
