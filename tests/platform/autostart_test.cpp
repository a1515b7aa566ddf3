/*
 * Checks where the autostart entry lies, that a desktop launcher can really run its Exec line, and
 * that program paths no entry can carry are refused. The location test works purely through
 * environment variables and writes nothing. The other two point XDG_CONFIG_HOME at a temporary
 * folder before calling EnableAutostart, so the entry lands there and not in the configuration of
 * whoever runs the tests. The launch test also needs desktop-file-validate and gio on the PATH.
 */
#include "platform/session/autostart.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/file_text.h"
#include "support/poll.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;

TEST(Autostart, TheEntryLiesInTheUserConfigFolder) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/c");
        EXPECT_EQ(platform::AutostartEntryPath(), "/c/autostart/org.kelvane.Kelvane.desktop");
    }
    {
        ScopedEnv home("HOME", "/h");
        // Unset, empty and relative values all count as no setting, so the path falls back to
        // .config below HOME.
        for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
            ScopedEnv config("XDG_CONFIG_HOME", unusable);
            EXPECT_EQ(platform::AutostartEntryPath(), "/h/.config/autostart/org.kelvane.Kelvane.desktop");
        }
    }
    // A session started without HOME: the account's home from the password database.
    const passwd* account = ::getpwuid(::getuid());
    // Fatal, because the next line dereferences the account.
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    ASSERT_FALSE(accountHome.empty());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    for (const char* missing : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv home("HOME", missing);
        EXPECT_EQ(platform::AutostartEntryPath(),
                  accountHome + "/.config/autostart/org.kelvane.Kelvane.desktop");
    }
}

// A desktop's own launcher (GLib's, as GNOME, XFCE and others start autostart entries) runs the
// entry's Exec line: the program must start, in the notification area, whatever its folder is
// called.
TEST(Autostart, ADesktopLauncherStartsTheProgramFromAnOddlyNamedFolder) {
    TemporaryFolder temp;
    ScopedEnv config("XDG_CONFIG_HOME", temp.File("config").c_str());
    for (const char* folder :
         {"plain", "with space", "quote\" dollar$HOME back\\slash `tick` 'single' ;&|<>*?#~()",
          "日本語のフォルダ"}) {
        SCOPED_TRACE(folder);
        const std::string program = temp.File(folder) + "/kelvane";
        const std::string marker = temp.File("started");
        fs::create_directories(temp.File(folder));
        testsupport::WriteText(program, "#!/bin/sh\necho \"$0\" \"$@\" > '" + marker + "'\n");
        ::chmod(program.c_str(), 0755);
        // A marker left by the previous folder would end the wait below at once and be compared
        // with the wrong program.
        fs::remove(marker);

        platform::EnableAutostart(program);
        const std::string entry = platform::AutostartEntryPath();
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
        ASSERT_EQ(std::system(("env -u DISPLAY -u WAYLAND_DISPLAY gio launch '" + entry + "'").c_str()), 0);
        // The launcher may return before the program has written its marker, hence the wait.
        testsupport::WaitUntil([&] { return !testsupport::ReadText(marker).empty(); });
        EXPECT_EQ(testsupport::ReadText(marker), program + " --in-tray\n");
    }
}

TEST(Autostart, APathThatNoEntryCanCarryIsRefusedAndNothingIsWritten) {
    TemporaryFolder temp;
    ScopedEnv config("XDG_CONFIG_HOME", temp.File("config").c_str());
    // A line break, a tab, a percent sign and bytes that are not UTF-8.
    for (const char* path :
         {"/opt/new\nline/kelvane", "/opt/tab\there/kelvane", "/opt/100%/kelvane", "/opt/\xff\xfe/kelvane"}) {
        SCOPED_TRACE(path);
        try {
            platform::EnableAutostart(path);
            ADD_FAILURE() << "accepted";
        } catch (const platform::AutostartError& error) {
            // The message must carry the refused path byte for byte, even the invalid UTF-8.
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        EXPECT_FALSE(fs::exists(temp.File("config/autostart/org.kelvane.Kelvane.desktop")));
    }
}

}  // namespace
