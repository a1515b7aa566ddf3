/*
 * Writes and reads whole files in binary mode, so bytes pass unchanged; a write replaces the old
 * contents and reports no failure.
 */
#include "support/file_text.h"

#include <fstream>
#include <iterator>

namespace testsupport {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
