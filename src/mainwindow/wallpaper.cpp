// Applying and removing the wallpaper: SetWallPaper and the two buttons that call it or remove.

#include <QApplication>
#include <string>
#include <vector>

#include "components/file_list_box_ex.h"
#include "imaging/render/render.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/timing.h"
#include "mainwindow/wall_paper_form.h"
#include "mainwindow/window_title.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/message_sink.h"

namespace mainwindow {

namespace {

// While an apply runs the tray icon is RED and the cursor busy. When the apply fails part way,
// this puts the BLUE icon and the normal cursor back: a red icon and an hourglass that stay
// until the next successful apply would tell the user that something is still going on.
class ApplyingState {
public:
    explicit ApplyingState(std::function<void()> showIdleIcon) : showIdleIcon_(std::move(showIdleIcon)) {}
    ~ApplyingState() {
        if (busyCursor_) QApplication::restoreOverrideCursor();
        if (!finished_) showIdleIcon_();
    }
    ApplyingState(const ApplyingState&) = delete;
    ApplyingState& operator=(const ApplyingState&) = delete;

    void ShowBusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyCursor_ = true;
    }
    void ShowNormalCursor() {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    void Finished() { finished_ = true; }

private:
    std::function<void()> showIdleIcon_;
    bool busyCursor_ = false;
    bool finished_ = false;
};

}  // namespace

void TWallPaperForm::SetWallPaper(const std::string& path) {
    const auto started = ActionStart();
    // Several monitors on a desktop that shows each its own: a screen for each monitor. Otherwise
    // the one converted file, which the desktop draws on every monitor its own way.
    const platform::MonitorList monitors = Monitors();
    const bool arranged = ArrangementApplies(monitors);
    SetTrayIcon(":/icons/RED.png");
    ApplyingState applying([this] { SetTrayIcon(":/icons/BLUE.png"); });

    const platform::StylePair pair =
        platform::PairForDisplayMode(static_cast<imaging::DisplayMode>(rgDisp->ItemIndex()));
    FTileWallpaper = pair.tileWallpaper;
    FWallpaperStyle = pair.wallpaperStyle;
    env_.desktop.WriteStylePair(pair);
    env_.desktop.BroadcastChange();  // WinIniChanged still sees the previous wallpaper here

    applying.ShowBusyCursor();
    const bool previousDirectBmp = DirectBmp;
    DirectBmp = false;

    const imaging::RenderSettings settings = CurrentRenderSettings();
    // Loads, processes and writes the converted file (or keeps a plain BMP as it is); a picture
    // that cannot be read, or a file that cannot be written, ends the apply here.
    std::string target;
    std::vector<std::string> pictures;
    if (arranged) {
        pictures = MonitorPictures(path, monitors);
        target = WriteMonitorWallpapers(monitors, settings, pictures);
    } else {
        // The picture just previewed is not read again while the file is unchanged.
        const std::optional<FileStamp> stamp = StampOf(path);
        const auto decoded = stamp ? Prefetcher().Decoded(path, *stamp) : nullptr;
        const std::string converted = env_.paths.ConvertedWallpaper();
        imaging::WallpaperRender render;
        RenderWhilePainting(settings, [&](const imaging::RenderSettings& away) {
            render = decoded ? imaging::RenderWallpaperFrom(*decoded, path, converted, away)
                             : imaging::RenderWallpaper(path, converted, away);
        });
        DirectBmp = render.direct;
        target = render.target;
    }

    const std::string previousWallFileName = WallFileName;
    const int previousWallIndex = WallIndex;
    WallFileName = path;
    WallIndex = FileListBoxEx1->ItemIndex();
    applying.ShowNormalCursor();
    // The title names the file that the primary monitor shows.
    setWindowTitle(WallpaperTitle(target));
    try {
        if (arranged) {
            HandOverMonitorWallpapers(monitors);
        } else {
            env_.desktop.SetDeskWallpaper(target);
        }
    } catch (...) {
        // The desktop refused the picture and still shows the previous one: the title says so
        // again, and the picture that was not applied is not remembered.
        WallFileName = previousWallFileName;
        WallIndex = previousWallIndex;
        DirectBmp = previousDirectBmp;
        WinIniChanged();
        throw;
    }
    shownPictures_.clear();
    for (std::size_t i = 0; i < pictures.size(); ++i)
        shownPictures_.emplace_back(monitors[i].name, pictures[i]);
    LogTiming("apply", started, path);
    FNoWallpaper = false;
    SetTrayIcon(":/icons/BLUE.png");
    applying.Finished();
    SaveSettings();
}

void TWallPaperForm::sbChangeWallPaperClick() {
    if (FileListBoxEx1->Count() == 0) return;
    SetWallPaper(SelectedPath());  // no selection gives "", which fails at loading
}

void TWallPaperForm::sbNoPaperClick() {
    if (FNoWallpaper) return;
    FNoWallpaper = true;
    const char* const names[] = {platform::kTileWallpaperName, platform::kWallpaperStyleName,
                                 platform::kWallpaperName};
    std::vector<std::string> previous;
    for (const char* name : names) previous.push_back(env_.desktop.ReadDesktopString(name, ""));
    env_.desktop.WriteStylePair(platform::NoPictureStyle().pair);
    env_.desktop.WriteDesktopValue(platform::kWallpaperName, platform::kNoWallpaper);
    env_.desktop.BroadcastChange();
    setWindowTitle(WallpaperTitle(platform::kNoWallpaper));
    try {
        env_.desktop.SetDeskWallpaper("");
    } catch (...) {
        // The desktop refused and still shows its picture: the values go back, and the title and
        // the button say what the desktop shows again.
        for (std::size_t k = 0; k < previous.size(); ++k)
            env_.desktop.WriteDesktopValue(names[k], previous[k]);
        WinIniChanged();
        throw;
    }
}

}  // namespace mainwindow
