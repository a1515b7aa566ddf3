/*
 * Checks where the program keeps its files and what they are called. Detection starts from the
 * path of the executable and settles on one folder: the one named by KELVANE_HOME, the
 * executable's own, or the user's configuration folder when the own one is read-only or belongs to
 * an installed copy. The names of the settings and wallpaper files are then built on that folder.
 * The tests steer the choice through environment variables and temporary folders, so each sets or
 * clears the variables that would otherwise decide for it.
 */
#include "platform/session/program_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/session/installed_layout.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;

TEST(ProgramPaths, FileNamesFollowTheExecutable) {
    struct Case {
        const char* executable;
        const char* name;
        const char* settings;
    };
    // Only the last extension is cut from the settings name, so Kel.Vane.exe gives Kel.Vane.ini,
    // and the dot in the folder app.d is not taken for one.
    const Case cases[] = {
        {"/opt/app/kelvane", "kelvane", "/p/kelvane.ini"},
        {"/opt/app/Kel.Vane.exe", "Kel.Vane.exe", "/p/Kel.Vane.ini"},
        {"/opt/app.d/kelvane", "kelvane", "/p/kelvane.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        platform::ProgramPaths paths{c.executable, "/p/"};
        EXPECT_EQ(paths.ExecutableName(), c.name);
        EXPECT_EQ(paths.SettingsFile(), c.settings);
        // This name is fixed and does not follow the executable's.
        EXPECT_EQ(paths.ConvertedWallpaper(), "/p/Kelvane.bmp");
    }
}

// A monitor's name comes from the system: whatever it holds, its file stays a plain name in the
// program folder, and two monitors never share one.
TEST(ProgramPaths, EachMonitorsFileIsAPlainNameOfItsOwn) {
    const platform::ProgramPaths paths{"/p/kelvane", "/p/"};
    EXPECT_EQ(paths.MonitorWallpapers({"DUMMY0", "HDMI-A-1", "eDP_1.2"}),
              (std::vector<std::string>{"/p/Kelvane-DUMMY0.bmp", "/p/Kelvane-HDMI-A-1.bmp",
                                        "/p/Kelvane-eDP_1.2.bmp"}));
    // Each byte outside letters, digits, dot, hyphen and underscore becomes an underscore: 画面 and
    // the blank are 3 + 3 + 1 bytes, so seven of them. An empty name or a leading dot gets an
    // underscore in front. The last name turns into a_b, which is taken, and so gets -2.
    EXPECT_EQ(paths.MonitorWallpapers({"../../etc/x", "a/b", "", ".hidden", "画面 1", "a\nb"}),
              (std::vector<std::string>{"/p/Kelvane-_.._.._etc_x.bmp", "/p/Kelvane-a_b.bmp",
                                        "/p/Kelvane-_.bmp", "/p/Kelvane-_.hidden.bmp",
                                        "/p/Kelvane-_______1.bmp", "/p/Kelvane-a_b-2.bmp"}));
    // Numbers go out in list order, so even a_b, which needed no change, becomes a_b-3 when it
    // comes last.
    EXPECT_EQ(
        paths.MonitorWallpapers({"a b", "a/b", "a_b"}),
        (std::vector<std::string>{"/p/Kelvane-a_b.bmp", "/p/Kelvane-a_b-2.bmp", "/p/Kelvane-a_b-3.bmp"}));
    // A long name is cut to 64 characters.
    EXPECT_EQ(paths.MonitorWallpapers({std::string(100, 'M')}),
              (std::vector<std::string>{"/p/Kelvane-" + std::string(64, 'M') + ".bmp"}));
    EXPECT_EQ(paths.ComposedWallpaper(), "/p/Kelvane-all.bmp");
}

TEST(ProgramPaths, DetectsTheRunningExecutableAndItsFolder) {
    // A value left over from the caller's environment would override the folder checked here.
    ScopedEnv home("KELVANE_HOME", nullptr);
    platform::ProgramPaths paths = platform::DetectProgramPaths();
    // The path is the resolved one, with no symbolic links in it.
    EXPECT_EQ(paths.executablePath, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(paths.ExecutableName(), "platform_program_paths_test");
    // The build folder is writable, so the executable's own folder is the program folder.
    EXPECT_EQ(paths.folder, std::filesystem::path(paths.executablePath).parent_path().string() + "/");
}

TEST(ProgramPaths, KelvaneHomeOverridesTheFolder) {
    TemporaryFolder temp;
    ScopedEnv home("KELVANE_HOME", temp.File("home").c_str());
    platform::ProgramPaths paths = platform::DetectProgramPaths();
    EXPECT_EQ(paths.folder, temp.File("home") + "/");
    // The test does not create this folder; detection has to.
    EXPECT_TRUE(std::filesystem::is_directory(temp.File("home")));
    EXPECT_EQ(paths.SettingsFile(), temp.File("home/platform_program_paths_test.ini"));
}

TEST(ProgramPaths, ReadOnlyExecutableFolderFallsBackToTheUserConfigFolder) {
    TemporaryFolder temp;
    std::filesystem::create_directory(temp.File("bin"));
    ::chmod(temp.File("bin").c_str(), 0555);
    // With the override out of the way, the missing write permission on bin decides. The file
    // bin/kelvane is never created: the choice rests on its folder.
    ScopedEnv home("KELVANE_HOME", nullptr);
    {
        ScopedEnv config("XDG_CONFIG_HOME", temp.File("config").c_str());
        EXPECT_EQ(platform::ProgramPathsFor(temp.File("bin/kelvane")).folder, temp.File("config/kelvane/"));
        EXPECT_TRUE(std::filesystem::is_directory(temp.File("config/kelvane")));
    }
    {
        // Without XDG_CONFIG_HOME the folder is .config under HOME.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv userHome("HOME", temp.File("user").c_str());
        EXPECT_EQ(platform::ProgramPathsFor(temp.File("bin/kelvane")).folder,
                  temp.File("user/.config/kelvane/"));
    }
}

TEST(ProgramPaths, AnInstalledCopyUsesTheUserConfigFolderEvenInAWritableFolder) {
    // The superuser can write to /usr/bin; the desktop entry beside it marks it as installed.
    TemporaryFolder temp;
    std::filesystem::create_directories(temp.File("usr/bin"));
    const std::filesystem::path entry =
        std::filesystem::path(temp.File("usr/bin")) / platform::kInstalledDesktopEntryFromBinaries;
    // Makes only the folders around the entry; the file itself comes later, between the two
    // checks.
    std::filesystem::create_directories(entry.parent_path());
    ScopedEnv home("KELVANE_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", temp.File("config").c_str());
    // Without the entry, the writable folder of the executable is used.
    EXPECT_EQ(platform::ProgramPathsFor(temp.File("usr/bin/kelvane")).folder, temp.File("usr/bin/"));
    // An empty file is enough, since its presence is the mark. Nothing else changes between the
    // checks, so it alone moves the folder.
    testsupport::WriteText(entry.lexically_normal().string(), "");
    EXPECT_EQ(platform::ProgramPathsFor(temp.File("usr/bin/kelvane")).folder, temp.File("config/kelvane/"));
}

TEST(ProgramPaths, CanonicalExistingPath) {
    TemporaryFolder temp;
    std::filesystem::create_directory(temp.File("a"));
    testsupport::WriteText(temp.File("a/p.bmp"), "x");
    std::filesystem::create_symlink(temp.File("a"), temp.File("link"));
    // Resolved here as well, so the test holds even if the temporary folder itself lies behind a
    // symbolic link.
    const std::string canonical = std::filesystem::canonical(temp.File("a/p.bmp")).string();
    EXPECT_EQ(platform::CanonicalExistingPath(temp.File("a/../a/./p.bmp")), canonical);
    EXPECT_EQ(platform::CanonicalExistingPath(temp.File("link/p.bmp")), canonical);
    // A missing file gives an empty string and no exception.
    EXPECT_EQ(platform::CanonicalExistingPath(temp.File("a/missing.bmp")), "");
    EXPECT_EQ(platform::CanonicalExistingPath(""), "");
    EXPECT_EQ(platform::SystemWallpaperFolder(), "/usr/share/backgrounds");
}

}  // namespace
