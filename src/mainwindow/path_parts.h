#pragma once
// The parts of a picture path that the window's handlers take apart: "/" separates folders.

#include <filesystem>
#include <string>
#include <system_error>

namespace mainwindow {

// True when a file (not a folder) exists at the path.
inline bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

// The folder part of a path, up to and including its last "/"; "" when it has none.
inline std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file-name part of a path, after its last "/".
inline std::string NamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace mainwindow
