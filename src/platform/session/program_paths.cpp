/*
 * Decides which folder holds the program's settings and generated pictures, and builds the file
 * names in it. ProgramPathsFor picks the folder once: an environment variable comes first, then
 * the executable's own folder if it is writable and not an installed copy, then the user's
 * configuration folder. The ProgramPaths methods then only append names to that folder by plain
 * concatenation, so it must end in a slash.
 */
#include "platform/session/program_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fileio/atomic_write.h"
#include "platform/session/config_home.h"
#include "platform/session/installed_layout.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// An empty folder becomes "/", the root.
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// An unset variable and an empty one look the same to the caller.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $XDG_CONFIG_HOME/kelvane/, or ~/.config/kelvane/ when it is unset; created when missing.
std::string UserConfigFolder() {
    fs::path folder = fs::path(UserConfigHome()) / "kelvane";
    std::error_code error;
    // The error is not examined: the path is returned even when the folder could not be made.
    fs::create_directories(folder, error);
    return WithTrailingSlash(folder.string());
}

// An installed copy has its desktop entry where the install rules put it, beside its binaries. Its
// folder is a system folder even when it can be written (by the superuser), so never its own.
bool IsInstalledCopy(const std::string& executableFolder) {
    std::error_code error;
    // With the error argument, a path that can't be examined counts as not installed instead of
    // throwing.
    return fs::is_regular_file(fs::path(executableFolder) / kInstalledDesktopEntryFromBinaries, error);
}

}  // namespace

std::string ProgramPaths::ExecutableName() const { return fs::path(executablePath).filename().string(); }

std::string ProgramPaths::SettingsFile() const {
    std::string name = ExecutableName();
    // Cuts at the last dot only: "tool.v2.bin" gives "tool.v2.ini", and a name without a dot just
    // gains the ending.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return folder + name + ".ini";
}

std::string ProgramPaths::ConvertedWallpaper() const { return folder + "Kelvane.bmp"; }

namespace {

// A monitor's name comes from the system: only bytes that are safe in any file name stay.
std::string FileNamePart(const std::string& name) {
    std::string part;
    // Works on bytes, not characters: a letter of three UTF-8 bytes becomes three underscores, and
    // the 64-byte cut may fall inside one.
    for (const char c : name.substr(0, 64)) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        part += safe ? c : '_';
    }
    // Keeps the part from being empty or starting with a dot.
    if (part.empty() || part.front() == '.') part.insert(part.begin(), '_');
    return part;
}

}  // namespace

// Returns one file per monitor, in the order given. Different names can clean up to the same part:
// "DP 1" and "DP_1" both give "DP_1", so the second file ends in "DP_1-2.bmp". The number depends
// on the order, so the same list must be passed to get the same files.
std::vector<std::string> ProgramPaths::MonitorWallpapers(const std::vector<std::string>& monitorNames) const {
    std::vector<std::string> files;
    for (const std::string& name : monitorNames) {
        const std::string part = FileNamePart(name);
        std::string file = folder + "Kelvane-" + part + ".bmp";
        // Compares with every file chosen so far, so a numbered name can't collide with a monitor
        // really called that.
        for (int number = 2; std::find(files.begin(), files.end(), file) != files.end(); ++number)
            file = folder + "Kelvane-" + part + "-" + std::to_string(number) + ".bmp";
        files.push_back(file);
    }
    return files;
}

std::string ProgramPaths::ComposedWallpaper() const { return folder + "Kelvane-all.bmp"; }

std::string RunningExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    // An empty result leads ProgramPathsFor to the user's configuration folder, unless the
    // environment variable is set.
    return error ? std::string() : path.string();
}

ProgramPaths DetectProgramPaths() { return ProgramPathsFor(RunningExecutablePath()); }

ProgramPaths ProgramPathsFor(const std::string& executablePath) {
    ProgramPaths paths;
    paths.executablePath = executablePath;
    std::string home = Environment("KELVANE_HOME");
    if (!home.empty()) {
        std::error_code error;
        fs::create_directories(home, error);
        // A relative folder is fixed against the current directory now, so a later change of
        // directory does not move the files.
        paths.folder = WithTrailingSlash(fs::absolute(home, error).string());
        return paths;
    }
    std::string executableFolder = fs::path(paths.executablePath).parent_path().string();
    if (!executableFolder.empty() && fileio::IsWritable(executableFolder) &&
        !IsInstalledCopy(executableFolder)) {
        paths.folder = WithTrailingSlash(executableFolder);
    } else {
        paths.folder = UserConfigFolder();
    }
    return paths;
}

std::string SystemWallpaperFolder() { return "/usr/share/backgrounds"; }

// Resolves symbolic links and "..", which requires the path to exist; a missing or unreachable one
// gives an empty string.
std::string CanonicalExistingPath(const std::string& path) {
    if (path.empty()) return "";
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? std::string() : canonical.string();
}

}  // namespace platform
