#include "platform/desktop/wlroots/swaybg_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "fileio/atomic_write.h"
#include "fileio/read_file.h"
#include "platform/desktop/desktop_service.h"

extern char** environ;

namespace platform {
namespace {

// swaybg reads its picture within this time: it ends (no layer shell) or logs that it failed to
// load the picture (it then keeps running on the plain colour), or it shows the picture.
constexpr auto kGiveUpTime = std::chrono::milliseconds(600);

bool IsSwaybg(pid_t pid) {
    if (pid <= 0) return false;
    return fileio::ReadToEnd("/proc/" + std::to_string(pid) + "/comm").rfind("swaybg", 0) == 0;
}

// Ends a process of ours and, when it is our child, collects it.
void End(pid_t pid) {
    if (!IsSwaybg(pid)) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && IsSwaybg(pid); ++i) {
        ::waitpid(pid, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::string HexColour(imaging::Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

SwaybgProcess::SwaybgProcess(std::string folder) : folder_(std::move(folder)) {}

bool SwaybgProcess::Installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("swaybg")).isEmpty();
}

void SwaybgProcess::Show(const std::string& picture, const std::string& mode, imaging::Rgb colour) {
    Show({{"*", picture}}, mode, colour);
}

void SwaybgProcess::Show(const std::vector<OutputPicture>& pictures, const std::string& mode,
                         imaging::Rgb colour) {
    // Each argument its own entry: no name is ever read by a shell, and a value always follows its
    // option, so an output's name cannot pass for an option (an absolute path cannot start with '-').
    std::vector<std::string> arguments = {"swaybg"};
    std::string paths;
    for (const OutputPicture& shown : pictures) {
        const std::string path = std::filesystem::absolute(shown.picture).string();
        arguments.insert(arguments.end(), {"--output", shown.output, "--image", path, "--mode", mode,
                                           "--color", HexColour(colour)});
        paths += (paths.empty() ? "" : ", ") + path;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, LogFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "swaybg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw DesktopUnavailable("swaybg を起動できません");

    const auto deadline = std::chrono::steady_clock::now() + kGiveUpTime;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
        std::string words = fileio::ReadToEnd(LogFile());
        if (ended || words.find("Failed to load") != std::string::npos) {
            if (!ended) End(pid);
            while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
            words = words.substr(words.find_last_of('\n') + 1);  // its last word says why
            throw DesktopUnavailable("swaybg が壁紙「" + paths + "」を表示できません: " + words);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const pid_t previous = RecordedPid();
    // Without the record the next start would not find it; the picture shows all the same.
    static_cast<void>(fileio::ReplaceFileAtomically(PidFile(), std::to_string(pid) + "\n"));
    End(previous);
}

void SwaybgProcess::Stop() {
    End(RecordedPid());
    std::error_code error;
    std::filesystem::remove(PidFile(), error);
}

bool SwaybgProcess::Running() const { return IsSwaybg(RecordedPid()); }

pid_t SwaybgProcess::RecordedPid() const {
    const std::string text = fileio::ReadToEnd(PidFile());
    try {
        return static_cast<pid_t>(std::stoi(text));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace platform
