/*
 * Shows pictures on a Plasma desktop by sending scripts to the shell over the session bus, and
 * reads back what is shown from the shell's containment file. Writes go through Show, which
 * evaluates a script, rereads the file and keeps the wallpaper in handedOver_ as long as the file
 * says something else. Reads go through Shown, which prefers handedOver_ to the file, while
 * DesktopColour looks at the file alone. FileChanged, run by the file watcher, compares the new
 * content with inFile_ to tell our own wallpaper arriving in the file from a change made by
 * another program.
 */
#include "platform/desktop/kde/kde_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <stdexcept>

#include "fileio/read_file.h"
#include "platform/desktop/kde/plasma_script.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/config_home.h"

namespace platform {
namespace {

const QString kShell = QStringLiteral("org.kde.plasmashell");
constexpr const char* kImagePlugin = "org.kde.image";
constexpr const char* kColourPlugin = "org.kde.color";
// The image plugin's FillMode when none is written: scaled and cropped.
constexpr int kDefaultFillMode = 2;
// A shell that is busy (just started, or on a loaded machine) may take long to answer a script.
constexpr int kScriptReplyTimeoutMs = 60000;
// The image plugin's colour around a picture when none is written.
constexpr imaging::Rgb kDefaultColour{0, 0, 0};

std::string DefaultAppletsrc() { return UserConfigHome() + "/plasma-org.kde.plasma.desktop-appletsrc"; }

// The same picture in the same way; a desktop without the image plugin shows only its plugin.
bool SameShown(const std::optional<PlasmaWallpaper>& a, const std::optional<PlasmaWallpaper>& b) {
    // Two absent wallpapers count as the same, an absent and a present one do not. Past this line
    // both hold a value.
    if (!a || !b) return a.has_value() == b.has_value();
    if (a->plugin != b->plugin) return false;
    if (a->plugin != kImagePlugin) return true;
    // A missing FillMode compares as 2, so a file without the key equals a hand-over with FillMode
    // 2. The colour is left out, since hand-overs carry none.
    return a->image == b->image &&
           a->fillMode.value_or(kDefaultFillMode) == b->fillMode.value_or(kDefaultFillMode);
}

std::string FileUrl(const std::string& path) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    return QUrl::fromLocalFile(QString::fromStdString(absolute)).toString(QUrl::FullyEncoded).toStdString();
}

// A file URL as its path; a plain path stays as it is, any other URL too.
std::string PathOfImage(const std::string& image) {
    if (image.rfind("file:", 0) != 0) return image;
    return QUrl(QString::fromStdString(image)).toLocalFile().toStdString();
}

std::optional<imaging::Rgb> ParseColour(const std::string& text) {
    int r = 0;
    int g = 0;
    int b = 0;
    char tail = 0;
    // The %c catches text after the third number: "10,20,30" converts three items and passes,
    // "10,20,30,255" converts four and is refused, "10,20" stops at two.
    if (std::sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3) return std::nullopt;
    // Checked before the casts to 8 bits, which would turn 256 into 0.
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return std::nullopt;
    return imaging::Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                        static_cast<std::uint8_t>(b)};
}

}  // namespace

KdeDesktop::KdeDesktop(const std::string& appletsrcPath)
    : appletsrc_(appletsrcPath.empty() ? DefaultAppletsrc() : appletsrcPath) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kShell))
        throw DesktopUnavailable("KDE Plasma のシェル (org.kde.plasmashell) がセッションバスにいません");
    // The baseline for FileChanged: without it, the first change to an unrelated key would look
    // like a new wallpaper.
    inFile_ = FromFile();

    // The folder too: the shell saves by renaming a new file over the old one, which ends a watch
    // on the file.
    watcher_ = std::make_unique<QFileSystemWatcher>();
    const std::string folder = std::filesystem::path(appletsrc_).parent_path().string();
    watcher_->addPath(QString::fromStdString(folder));
    // Only an existing file can be watched. If the shell has not written one yet, the folder's
    // signal leads to FileChanged, which adds it then.
    if (std::filesystem::exists(appletsrc_)) watcher_->addPath(QString::fromStdString(appletsrc_));
    // The watcher is its own context object, so the connection ends together with it.
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(),
                     [this] { FileChanged(); });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(),
                     [this] { FileChanged(); });
}

// Defaulted here because the header only forward-declares QFileSystemWatcher, and unique_ptr needs
// the complete type to delete it.
KdeDesktop::~KdeDesktop() = default;

void KdeDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    // A value that written_ takes is only held; no script is sent for it.
    if (written_.Write(name, value)) return;
    if (name == kWallpaperName) {
        if (value == kNoWallpaper) {
            Show({kColourPlugin, "", std::nullopt, std::nullopt}, ShowNoPictureScript());
        } else {
            // The pair is read at the hand-over, so a style has to be written before the wallpaper
            // it is meant for.
            const int fillMode = StyleForPair(ReadStylePair()).kdeFillMode;
            Show({kImagePlugin, FileUrl(value), fillMode, std::nullopt},
                 ShowPictureScript(FileUrl(value), fillMode));
        }
    }
}

std::string KdeDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (name != kWallpaperName) return ReadIntegerAsString(name, defaultValue);
    const std::optional<PlasmaWallpaper> shown = Shown();
    if (!shown) return defaultValue;
    if (shown->plugin == kColourPlugin) return kNoWallpaper;
    // Another plugin (a slide show, a picture of the day) shows no file of ours.
    if (shown->plugin != kImagePlugin) return "";
    return shown->image.empty() ? defaultValue : PathOfImage(shown->image);
}

int KdeDesktop::ReadDesktopInteger(const std::string& name) {
    const std::optional<PlasmaWallpaper> shown = Shown();
    // Stays as constructed when no wallpaper is known or another plugin, such as a slide show, is
    // active.
    StylePair pair;
    if (shown && shown->plugin == kImagePlugin)
        pair = PairForKdeFillMode(shown->fillMode.value_or(kDefaultFillMode));
    if (shown && shown->plugin == kColourPlugin) pair = NoPictureStyle().pair;
    return written_.Read(name, pair);
}

void KdeDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    WriteDesktopValue(kWallpaperName, HandedOverWallpaper(bmpPath));
    // FileChanged stays quiet when our own wallpaper reaches the file, so the notice has to come
    // from here. A refused script throws before this line.
    NotifyListeners();
}

void KdeDesktop::SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) {
    if (wallpapers.empty()) return;
    const int fillMode = MonitorSizedStyle().kdeFillMode;
    std::vector<ScreenPicture> pictures;
    // The first picture stands in when no monitor is marked primary; if several are, the first
    // marked one is kept.
    const MonitorWallpaper* primary = &wallpapers.front();
    for (const MonitorWallpaper& wallpaper : wallpapers) {
        pictures.push_back({wallpaper.monitor.geometry, FileUrl(wallpaper.bmpPath)});
        if (wallpaper.monitor.primary && !primary->monitor.primary) primary = &wallpaper;
    }
    // Only one wallpaper can read back, so the primary monitor's is recorded while the script
    // places them all.
    const std::string placed = Show({kImagePlugin, FileUrl(primary->bmpPath), fillMode, std::nullopt},
                                    ShowScreenPicturesScript(pictures, fillMode));
    // Raised before the check below, because the placed pictures are already showing even if this
    // method then throws.
    NotifyListeners();
    // A monitor the shell has no desktop for (not yet, or by another geometry) shows nothing of ours.
    const QStringList placedIndexes = QString::fromStdString(placed).trimmed().split(',');
    std::string missing;
    // The printed indexes match `wallpapers`, since `pictures` was filled in the same order. With
    // three monitors and "0,2" printed, the second monitor's name goes into the message. Empty
    // output matches no index, so all monitors are named.
    for (std::size_t k = 0; k < wallpapers.size(); ++k) {
        if (placedIndexes.contains(QString::number(k))) continue;
        if (!missing.empty()) missing += ", ";
        missing += wallpapers[k].monitor.name;
    }
    if (!missing.empty())
        throw std::runtime_error("KDE Plasma のシェルにモニター「" + missing +
                                 "」のデスクトップがありません");
}

imaging::Rgb KdeDesktop::DesktopColour() {
    // Read from the file and not through Shown, because a hand-over has no colour and would hide
    // the one in the file.
    const std::optional<PlasmaWallpaper> shown = FromFile();
    if (!shown || !shown->colour) return kDefaultColour;
    return ParseColour(*shown->colour).value_or(kDefaultColour);
}

std::optional<PlasmaWallpaper> KdeDesktop::FromFile() const {
    std::string text;
    if (fileio::ReadWholeFile(appletsrc_, text) != fileio::ReadStatus::kOk) return std::nullopt;
    return ShownPlasmaWallpaper(text);
}

std::optional<PlasmaWallpaper> KdeDesktop::Shown() const { return handedOver_ ? handedOver_ : FromFile(); }

std::string KdeDesktop::Evaluate(const std::string& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(kShell, QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call.setArguments({QString::fromStdString(script)});
    // Blocks the calling thread until the shell answers or the timeout passes; a timeout also
    // arrives as an error message and throws below.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kScriptReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throw std::runtime_error("KDE Plasma のシェルが壁紙の変更を断りました: " +
                                 reply.errorMessage().toStdString());
    }
    return reply.arguments().isEmpty() ? std::string()
                                       : reply.arguments().constFirst().toString().toStdString();
}

std::string KdeDesktop::Show(const PlasmaWallpaper& wallpaper, const std::string& script) {
    // Comes first, so that a refused script throws while inFile_ and handedOver_ are still
    // unchanged.
    std::string printed = Evaluate(script);
    // If the shell has already saved, the watcher's later signal finds nothing new and FileChanged
    // returns early.
    inFile_ = FromFile();
    if (SameShown(inFile_, wallpaper)) {
        handedOver_.reset();  // already in the file
    } else {
        handedOver_ = wallpaper;
    }
    return printed;
}

void KdeDesktop::FileChanged() {
    const QString file = QString::fromStdString(appletsrc_);
    // A file replaced by a rename drops out of the watcher's list, so it is added again once it
    // exists.
    if (!watcher_->files().contains(file) && std::filesystem::exists(appletsrc_)) watcher_->addPath(file);
    std::optional<PlasmaWallpaper> now = FromFile();
    if (SameShown(now, inFile_)) return;  // a change of something we do not show
    // What readers were told until now, taken before inFile_ is overwritten because the style
    // comparison below needs it.
    const std::optional<PlasmaWallpaper> before = handedOver_ ? handedOver_ : inFile_;
    inFile_ = now;
    if (handedOver_ && SameShown(now, handedOver_)) {
        handedOver_.reset();  // the shell has saved what we handed over
        return;
    }
    // The file now shows something other than our hand-over, so the file is what counts from here
    // on.
    handedOver_.reset();
    // Another picture with the same plugin and FillMode is no style change, so the written pair is
    // kept.
    const bool styleChanged =
        !before || !now || before->plugin != now->plugin ||
        before->fillMode.value_or(kDefaultFillMode) != now->fillMode.value_or(kDefaultFillMode);
    if (styleChanged) {
        // Another program chose the style: what we wrote no longer holds.
        written_.Forget();
    }
    NotifyListeners();
}

}  // namespace platform
