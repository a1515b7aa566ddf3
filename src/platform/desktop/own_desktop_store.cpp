#include "platform/desktop/own_desktop_store.h"

#include <QFileSystemWatcher>
#include <filesystem>

#include "fileio/read_file.h"
#include "platform/desktop/desktop_values.h"
#include "platform/session/config_home.h"

namespace platform {
namespace {

constexpr const char* kSection = "Desktop";
// A value never holds a line break, so this default tells a missing key from every real value.
constexpr const char* kMissing = "\n";

}  // namespace

std::string OwnDesktopStorePath() { return UserConfigHome() + "/kelvane/desktop.ini"; }

OwnDesktopStore::OwnDesktopStore(const std::string& path)
    : file_(path.empty() ? OwnDesktopStorePath() : path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file_.FileName()).parent_path(), error);
    Remember();
}

OwnDesktopStore::~OwnDesktopStore() = default;

void OwnDesktopStore::Write(const std::string& name, const std::string& value) {
    file_.WriteString(kSection, name, value);
    Remember();
}

std::string OwnDesktopStore::Read(const std::string& name, const std::string& defaultValue) const {
    std::string value = file_.ReadString(kSection, name, kMissing);
    return value == kMissing ? defaultValue : value;
}

int OwnDesktopStore::ReadInteger(const std::string& name) const {
    return file_.ReadInteger(kSection, name, -1);
}

StylePair OwnDesktopStore::ReadStylePair() const {
    return {ReadInteger(kTileWallpaperName), ReadInteger(kWallpaperStyleName)};
}

bool OwnDesktopStore::Has(const std::string& name) const {
    return file_.ReadString(kSection, name, kMissing) != kMissing;
}

void OwnDesktopStore::WatchOthers(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    // The folder too: every save renames a new file over the old one, which ends a watch on the file.
    watcher_ = std::make_unique<QFileSystemWatcher>();
    watcher_->addPath(QString::fromStdString(std::filesystem::path(file_.FileName()).parent_path().string()));
    if (std::filesystem::exists(file_.FileName()))
        watcher_->addPath(QString::fromStdString(file_.FileName()));
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(),
                     [this] { FileChanged(); });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(),
                     [this] { FileChanged(); });
}

void OwnDesktopStore::FileChanged() {
    const QString file = QString::fromStdString(file_.FileName());
    if (!watcher_->files().contains(file) && std::filesystem::exists(file_.FileName()))
        watcher_->addPath(file);
    std::string now;
    fileio::ReadWholeFile(file_.FileName(), now);  // empty when it cannot be read
    if (now == seen_) return;                      // our own save, or a file beside it
    seen_ = std::move(now);
    if (onChange_) onChange_();
}

void OwnDesktopStore::Remember() { fileio::ReadWholeFile(file_.FileName(), seen_); }

}  // namespace platform
