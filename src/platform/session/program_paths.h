#pragma once
// The program folder: the folder of the executable, which holds the settings file
// "<executable name>.ini" and the converted wallpaper file "Kelvane.bmp" (with several monitors
// "Kelvane-<monitor>.bmp" for each, or the composed "Kelvane-all.bmp"). KELVANE_HOME overrides
// it; when the executable's folder is not writable, or the executable is an installed copy (its
// desktop entry lies in ../share/applications/), $XDG_CONFIG_HOME/kelvane/ is used instead.

#include <string>
#include <vector>

namespace platform {

struct ProgramPaths {
    std::string executablePath;  // full path of the running executable
    std::string folder;          // the program folder, with its trailing "/"

    std::string ExecutableName() const;      // file name without folder, e.g. "kelvane"
    std::string SettingsFile() const;        // folder + executable name with ".ini" for its extension
    std::string ConvertedWallpaper() const;  // folder + "Kelvane.bmp"
    // folder + "Kelvane-<name>.bmp" for each monitor name, in their order: a name made of letters,
    // digits, "-", "_" and "." only (any other byte becomes "_"; at most 64 of them; never
    // starting with "."), and a number added where two would be the same.
    std::vector<std::string> MonitorWallpapers(const std::vector<std::string>& monitorNames) const;
    std::string ComposedWallpaper() const;  // folder + "Kelvane-all.bmp": the whole arrangement
};

// The running executable's own path bytes (/proc/self/exe), "" when the system does not say.
std::string RunningExecutablePath();
// Finds the running executable and applies the folder rules above.
ProgramPaths DetectProgramPaths();
// The same rules for a given executable path.
ProgramPaths ProgramPathsFor(const std::string& executablePath);

// The system wallpaper folder, which stands in for the Windows directory (no trailing "/").
std::string SystemWallpaperFolder();

// The stand-in for the short path form: the canonical absolute path of an existing path,
// the empty text when it does not exist.
std::string CanonicalExistingPath(const std::string& path);

}  // namespace platform
