/*
 * Controls a running pcmanfm-qt desktop by starting the same program with command-line options,
 * and learns the result from the settings file the desktop saves. The constructor takes that
 * file's path or finds the desktop process in /proc. To show a picture, the code makes a link to
 * it, passes the link to the command and polls the settings file until the link appears there.
 * Only then does it remove the other links and note the new state. A file watcher reports later
 * changes, and comparing them with the noted state filters out the program's own.
 */
#include "platform/lxqt/pcmanfm_desktop.h"

#include <QProcess>
#include <QSettings>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "imaging/codecs/bmp_writer.h"
#include "platform/session_screen_saver.h"
#include "platform/wallpaper_styles.h"

namespace platform {
namespace {

// The text of a small file (those of /proc give no size, so it is read to its end); "" when unreadable.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

constexpr const char* kProgram = "pcmanfm-qt";
// The mode our last apply left in the settings file (pcmanfm-qt does not save the one it shows).
constexpr const char* kModeAtApply = "PcmanfmModeAtApply";
// How long the running desktop may take to take a picture and save it (a bound, not a measure).
constexpr auto kTakeTime = std::chrono::seconds(5);

// An unset variable and an empty one look the same to the callers.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ConfigHome() {
    const std::string config = Environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored: "conf" with HOME=/home/u gives /home/u/.config.
    return !config.empty() && config[0] == '/' ? config : Environment("HOME") + "/.config";
}

// The arguments of a running process, split at their zero bytes.
std::vector<std::string> Arguments(const std::filesystem::path& process) {
    std::vector<std::string> arguments;
    const std::string text = ReadText((process / "cmdline").string());
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        // The last argument may lack its zero byte; substr has then taken the rest of the text.
        // Going on would wrap npos + 1 to 0 and start over from the first argument.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::string EnvironmentOf(const std::filesystem::path& process, const std::string& name) {
    const std::string text = ReadText((process / "environ").string());
    const std::string key = name + "=";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        // Matching only at the start of an entry, with the "=" included, keeps WAYLAND_DISPLAY=...
        // from answering for DISPLAY. "DISPLAY=:0" gives ":0".
        if (text.compare(start, key.size(), key) == 0)
            return text.substr(start + key.size(), end - start - key.size());
        start = end + 1;
    }
    return "";
}

}  // namespace

// Returns the settings path of the first matching process, or "" when there is none or /proc
// cannot be listed. A /proc entry without a readable command line gives no arguments and is passed
// over.
std::string RunningPcmanfmQtSettings(const std::string& display) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::vector<std::string> arguments = Arguments(entry.path());
        if (arguments.empty() || std::filesystem::path(arguments[0]).filename() != kProgram) continue;
        bool desktop = false;
        std::string profile = "default";
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (argument == "--desktop" || argument == "-d") desktop = true;
            // The prefix is 10 characters long, so "--profile=lxqt" gives "lxqt" and the path ends
            // in pcmanfm-qt/lxqt/settings.conf. When the option is repeated, the last one counts.
            if (argument.rfind("--profile=", 0) == 0) profile = argument.substr(10);
            if ((argument == "--profile" || argument == "-p") && i + 1 < arguments.size())
                profile = arguments[i + 1];
        }
        // The same program also runs as a plain file manager, and other sessions may have desktops
        // of their own; only a desktop on this display counts.
        if (desktop && EnvironmentOf(entry.path(), "DISPLAY") == display)
            return ConfigHome() + "/pcmanfm-qt/" + profile + "/settings.conf";
    }
    return "";
}

// Members are initialised in the order the class declares them, so store_ must be declared before
// links_, whose folder lies beside the store's file.
PcmanfmDesktop::PcmanfmDesktop(const std::string& settingsPath, const std::string& storePath)
    : settingsPath_(settingsPath.empty() ? RunningPcmanfmQtSettings(Environment("DISPLAY")) : settingsPath),
      store_(storePath),
      links_((std::filesystem::path(store_.Path()).parent_path() / "pictures").string()) {
    noPicturePath_ = links_.Folder() + "/no-wallpaper.bmp";
    if (settingsPath_.empty())
        throw DesktopUnavailable("このディスプレイでは pcmanfm-qt のデスクトップが動いていません");
    const std::filesystem::path folder = std::filesystem::path(settingsPath_).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    seen_ = Current();
    // The folder too: pcmanfm-qt saves by writing a new file over the old one.
    watcher_.addPath(QString::fromStdString(folder.string()));
    // Only an existing file can be watched. When it does not exist yet, the folder's signal
    // announces it and SettingsChanged adds it.
    if (std::filesystem::exists(settingsPath_)) watcher_.addPath(QString::fromStdString(settingsPath_));
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { SettingsChanged(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this] { SettingsChanged(); });
}

void PcmanfmDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    if (name == "Wallpaper") {
        // Held in memory until a picture is handed over or the settings change from outside; until
        // then ReadDesktopString gives it back. The other values go straight to the store.
        writtenWallpaper_ = value;
        return;
    }
    store_.Write(name, value);
}

std::string PcmanfmDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (name != "Wallpaper") return store_.Read(name, defaultValue);
    if (writtenWallpaper_) return *writtenWallpaper_;
    // The settings file names the link that was handed over, so it must be resolved before it can
    // be compared with the path of the plain picture.
    const std::string wallpaper = links_.Resolve(Current().wallpaper);
    if (wallpaper == noPicturePath_) return kNoWallpaper;
    return wallpaper.empty() ? defaultValue : wallpaper;
}

int PcmanfmDesktop::ReadDesktopInteger(const std::string& name) {
    const Snapshot now = Current();
    // A mode saved since our last apply was chosen in pcmanfm-qt's own dialog.
    if (store_.Has(kModeAtApply) && now.mode != store_.Read(kModeAtApply, "")) {
        const StylePair pair = PairForPcmanfmMode(now.mode);
        if (name == "TileWallpaper") return pair.tileWallpaper;
        if (name == "WallpaperStyle") return pair.wallpaperStyle;
    }
    return store_.ReadInteger(name);
}

void PcmanfmDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    // Dropped before the attempt, so that after a failure reads report what the settings file
    // holds and not the picture that was refused.
    writtenWallpaper_.reset();
    if (bmpPath.empty()) {
        // Removal is shown as a picture: a 16 by 16 bitmap in the desktop colour, tiled by the
        // pair 1/0 so that it covers a screen of whatever size.
        imaging::Bitmap plain(16, 16);
        plain.Fill(DesktopColour());
        imaging::WriteBmpFile(plain, noPicturePath_);
        Hand(noPicturePath_, StyleForPair({1, 0}).pcmanfmMode);
    } else {
        const char* mode =
            StyleForPair({store_.ReadInteger("TileWallpaper"), store_.ReadInteger("WallpaperStyle")})
                .pcmanfmMode;
        Hand(std::filesystem::absolute(bmpPath).string(), mode);
    }
    Notify();
}

void PcmanfmDesktop::Hand(const std::string& picture, const std::string& mode) {
    // The desktop only logs a file it cannot open; the error box should say so instead.
    if (!std::filesystem::is_regular_file(picture))
        throw DesktopUnavailable("壁紙のファイル「" + picture + "」が見つかりません");
    // Each argument its own entry, no shell; the path is absolute, so never read as an option.
    const std::string link = links_.LinkTo(picture);
    // Removes the new link and builds the exception for the caller to throw. An error in the
    // removal is ignored so that it cannot replace the real message. Links made earlier stay, as
    // the desktop may still be using one.
    const auto fail = [&](const std::string& message) {
        std::error_code error;
        std::filesystem::remove(link, error);
        return DesktopUnavailable(message);
    };
    QProcess process;
    process.start(QString::fromUtf8(kProgram),
                  {QStringLiteral("--set-wallpaper"), QString::fromStdString(link),
                   QStringLiteral("--wallpaper-mode"), QString::fromStdString(mode)});
    // Waits at most 5000 ms. The result is also false when the program could not be started, so
    // that case ends in the same error.
    const bool finished = process.waitForFinished(
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kTakeTime).count()));
    if (!finished) process.kill();
    // The exit code means something only after a normal exit, so the status is tested first.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw fail("pcmanfm-qt が壁紙「" + picture +
                   "」を受け付けません: " + process.readAllStandardError().trimmed().toStdString());
    }
    // The running desktop takes the picture and saves it; until then it is not shown.
    const auto deadline = std::chrono::steady_clock::now() + kTakeTime;
    while (Current().wallpaper != link) {
        if (std::chrono::steady_clock::now() > deadline)
            throw fail("pcmanfm-qt のデスクトップが壁紙「" + picture + "」を表示しません");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Must follow the wait: until the desktop has saved the new link, its settings may still name
    // an older one.
    links_.RemoveAllBut(link);
    // Noted at once, so that the watcher's signal for this save finds no difference and raises no
    // second notice.
    seen_ = Current();
    store_.Write(kModeAtApply, seen_.mode);
}

void PcmanfmDesktop::BroadcastChange() { Notify(); }

void PcmanfmDesktop::Subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }

bool PcmanfmDesktop::ScreenSaverRunning() {
    // When no service gives an answer, the screen saver counts as not running.
    return SessionScreenSaverActive(ScreenSaverServices::FreedesktopThenGnome).value_or(false);
}

imaging::Rgb PcmanfmDesktop::DesktopColour() {
    const std::string colour = Current().colour;  // "#rrggbb"
    if (colour.size() != 7 || colour[0] != '#') return kDefaultDesktopColour;
    try {
        // "#1e90ff" gives 0x1e90ff: shifted by 16 it is 0x1e (30), shifted by 8 and cut to a byte
        // 0x90 (144), and the low byte is 0xff (255).
        const unsigned long value = std::stoul(colour.substr(1), nullptr, 16);
        return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value)};
    } catch (const std::exception&) {
        return kDefaultDesktopColour;
    }
}

// A missing file or key gives empty strings, which the readers turn into their defaults.
PcmanfmDesktop::Snapshot PcmanfmDesktop::Current() const {
    // Read afresh each time: QSettings would keep what it read first.
    const QSettings settings(QString::fromStdString(settingsPath_), QSettings::IniFormat);
    return {settings.value(QStringLiteral("Desktop/Wallpaper")).toString().toStdString(),
            settings.value(QStringLiteral("Desktop/WallpaperMode")).toString().toStdString(),
            settings.value(QStringLiteral("Desktop/BgColor")).toString().toStdString()};
}

void PcmanfmDesktop::SettingsChanged() {
    const QString file = QString::fromStdString(settingsPath_);
    // The watcher drops a file that is removed or replaced, so after a save by replacement the
    // path has to be added again.
    if (!watcher_.files().contains(file) && std::filesystem::exists(settingsPath_)) watcher_.addPath(file);
    Snapshot now = Current();
    if (now == seen_) return;  // our own apply, saved, or a file beside it
    seen_ = std::move(now);
    // An outside change, even of the mode or colour alone, ends the validity of a held wallpaper
    // name.
    writtenWallpaper_.reset();
    Notify();
}

void PcmanfmDesktop::Notify() {
    std::vector<Listener> listeners = listeners_;  // a listener may subscribe another
    for (const Listener& listener : listeners) listener();
}

}  // namespace platform
