#pragma once
// A whole file as bytes: written at once, read at once ("" when it cannot be read).

#include <string>

namespace testsupport {

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

}  // namespace testsupport
