/*
 * Gives wallpapers to a running desktop through its file manager's command and confirms them in
 * the settings file that desktop saves. Hand and Run both go through Execute, then poll the file
 * in WaitUntil, then store what it holds in seen_. The file watcher leads to SettingsChanged,
 * which reports a change only when the file differs from seen_, so each successful change of our
 * own must end by refreshing seen_. RunningDesktopProfile stands apart and searches /proc.
 */
#include "platform/desktop/desktop_file_manager.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "fileio/read_file.h"
#include "platform/desktop/desktop_colour_text.h"

namespace platform {
namespace {

// How long the program may take to answer, and its running desktop to take a picture and save it
// (a bound, not a measure).
constexpr auto kTakeTime = std::chrono::seconds(5);

// The zero-separated entries of a /proc file (cmdline, environ).
std::vector<std::string> Entries(const std::filesystem::path& file) {
    std::vector<std::string> entries;
    const std::string text = fileio::ReadToEnd(file.string());
    // The text "a\0b\0" gives "a" and "b", with no empty entry after the last zero. Empty
    // arguments in between are kept, so positions still match the command line.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        // Without a closing zero, end is npos and substr takes the rest of the text.
        entries.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return entries;
}

std::string EnvironmentOf(const std::filesystem::path& process, const std::string& name) {
    // The "=" belongs to the key, so a longer variable name with the same start does not match. An
    // unset variable and an empty one both give "".
    const std::string key = name + "=";
    for (const std::string& entry : Entries(process / "environ")) {
        if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
    }
    return "";
}

}  // namespace

std::optional<std::string> RunningDesktopProfile(const std::string& program,
                                                 const std::vector<std::string>& desktopOptions,
                                                 const std::string& display) {
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty loop and so no profile,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::vector<std::string> arguments = Entries(entry.path() / "cmdline");
        // Kernel threads have an empty command line. Only the file name of the first argument
        // counts, so "/usr/bin/pcmanfm" matches "pcmanfm".
        if (arguments.empty() || std::filesystem::path(arguments[0]).filename() != program) continue;
        bool desktop = false;
        std::string profile = "default";
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (std::find(desktopOptions.begin(), desktopOptions.end(), argument) != desktopOptions.end())
                desktop = true;
            // "--profile=" is 10 characters long, so "--profile=LXDE" gives "LXDE". When several
            // profile options are given, the last one wins.
            if (argument.rfind("--profile=", 0) == 0) profile = argument.substr(10);
            if ((argument == "--profile" || argument == "-p") && i + 1 < arguments.size())
                profile = arguments[i + 1];
        }
        // The same program may also run as an ordinary file window or as the desktop of another
        // display, so both conditions must hold.
        if (desktop && EnvironmentOf(entry.path(), "DISPLAY") == display) return profile;
    }
    return std::nullopt;
}

DesktopFileManager::DesktopFileManager(std::string program, std::string settingsPath, Reader reader,
                                       std::string linkFolder, std::function<void()> onOutsideChange)
    : program_(std::move(program)),
      settingsPath_(std::move(settingsPath)),
      reader_(std::move(reader)),
      links_(std::move(linkFolder)),
      onOutsideChange_(std::move(onOutsideChange)) {
    const std::filesystem::path folder = std::filesystem::path(settingsPath_).parent_path();
    std::error_code error;
    // The folder has to exist before the watcher can take it.
    std::filesystem::create_directories(folder, error);
    seen_ = Current();
    // The folder too: the file managers save by writing a new file over the old one.
    watcher_.addPath(QString::fromStdString(folder.string()));
    // A settings file that does not exist yet is picked up by SettingsChanged, once the folder's
    // notice tells of it.
    if (std::filesystem::exists(settingsPath_)) watcher_.addPath(QString::fromStdString(settingsPath_));
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { SettingsChanged(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this] { SettingsChanged(); });
}

void DesktopFileManager::Hand(
    const std::string& picture,
    const std::function<std::vector<std::string>(const std::string& link)>& arguments,
    const std::function<bool(const Settings&, const std::string& link)>& shown) {
    // The desktops only log a file they cannot open; the error box should say so instead.
    if (!std::filesystem::is_regular_file(picture))
        throw DesktopUnavailable("壁紙のファイル「" + picture + "」が見つかりません");
    // The link is absolute and plain, so never read as an option nor as anything but a name.
    const std::string link = links_.LinkTo(picture);
    // A failed hand-over takes back only its own new link; older links stay, since the saved
    // settings may still name one of them.
    const auto fail = [&](const std::string& message) {
        std::error_code error;
        std::filesystem::remove(link, error);
        return DesktopUnavailable(message);
    };
    const std::string refused = Execute(arguments(link));
    if (!refused.empty()) throw fail(program_ + " が壁紙「" + picture + "」を受け付けません: " + refused);
    // The test receives the link just made, so it can tell this hand-over from what the file said
    // before.
    if (!WaitUntil([&](const Settings& settings) { return shown(settings, link); }))
        throw fail(program_ + " のデスクトップが壁紙「" + picture + "」を表示しません");
    // Older links go only after the saved settings have passed the test; removed earlier, they
    // could leave the current wallpaper without its file if the hand-over failed.
    links_.RemoveAllBut(link);
    // The wait above runs no event loop, so the watcher's notice of this save comes later and
    // finds the file equal to seen_.
    seen_ = Current();
}

void DesktopFileManager::Run(const std::vector<std::string>& arguments, const std::string& what,
                             const std::function<bool(const Settings&)>& shown) {
    const std::string refused = Execute(arguments);
    if (!refused.empty()) throw DesktopUnavailable(program_ + " が" + what + "を受け付けません: " + refused);
    if (!WaitUntil(shown)) throw DesktopUnavailable(program_ + " のデスクトップが" + what + "を行いません");
    seen_ = Current();
}

std::string DesktopFileManager::Execute(const std::vector<std::string>& arguments) const {
    QStringList list;
    // Each argument is passed as one item, so spaces and quotes in it reach the program unchanged.
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program_), list);
    if (!process.waitForStarted()) return "起動できません";
    const bool finished = process.waitForFinished(
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kTakeTime).count()));
    if (!finished) {
        process.kill();
        // Waits for the killed child to end before the QProcess is destroyed.
        process.waitForFinished();
        return "応答がありません";
    }
    // A crash is tested on its own, because the exit code means nothing after one. The program's
    // error output is preferred as the reason, and the exit code is used when there is none.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const std::string said = process.readAllStandardError().trimmed().toStdString();
        return said.empty() ? "終了コード " + std::to_string(process.exitCode()) : said;
    }
    return "";
}

bool DesktopFileManager::WaitUntil(const std::function<bool(const Settings&)>& shown) const {
    // The running desktop takes what it is given and saves it; until then it is not shown.
    const auto deadline = std::chrono::steady_clock::now() + kTakeTime;
    // The file is read at least once, before the deadline is looked at. This time limit is
    // separate from the one in Execute, so a hand-over can block its caller for both in turn.
    while (!shown(Current())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

imaging::Rgb DesktopFileManager::Colour() const {
    return ParseColour(Current().colour).value_or(kDefaultDesktopColour);
}

void DesktopFileManager::SettingsChanged() {
    const QString file = QString::fromStdString(settingsPath_);
    // QFileSystemWatcher drops a file that is removed or replaced, so it is added again after such
    // a save; otherwise later writes in place would go unnoticed.
    if (!watcher_.files().contains(file) && std::filesystem::exists(settingsPath_)) watcher_.addPath(file);
    Settings now = Current();
    if (now == seen_) return;  // our own hand-over, saved, or a file beside it
    // Stored before the callback, so that a hand-over made from inside it leaves its own, newer
    // state in seen_.
    seen_ = std::move(now);
    onOutsideChange_();
}

}  // namespace platform
