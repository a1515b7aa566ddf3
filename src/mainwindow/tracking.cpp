// Tracking the desktop's wallpaper: ReadCurrentWallPaper at start-up, WinIniChanged on every
// change notice. The title always names the current wallpaper and says when another program
// has changed it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <filesystem>
#include <system_error>

#include "components/file_list_box_ex.h"
#include "mainwindow/favourite_paths.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "mainwindow/window_title.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/program_paths.h"

namespace mainwindow {

namespace {

// A folder in the one form the comparison uses: canonical, with a trailing "/". The desktop
// records a path as it was handed over, so both sides are brought to this form (the stand-in for
// the short, upper-cased form); a folder that does not exist stays as written.
std::string ComparableFolder(const std::string& folder) {
    if (folder.empty()) return folder;
    std::string canonical = platform::CanonicalExistingPath(folder);
    if (canonical.empty()) return folder;
    if (canonical.back() != '/') canonical += '/';
    return canonical;
}

}  // namespace

void TWallPaperForm::ReadCurrentWallPaper() {
    const platform::StylePair pair = env_.desktop.ReadStylePair();
    FTileWallpaper = pair.tileWallpaper;
    FWallpaperStyle = pair.wallpaperStyle;
    // A changed choice runs rgDispClick (enabling rules and a preview); other pairs change nothing.
    const imaging::DisplayMode mode = platform::DisplayModeForPair(pair);
    if (mode != imaging::DisplayMode::None) rgDisp->SetItemIndex(static_cast<int>(mode));

    std::string wallpaper = env_.desktop.ReadDesktopString(platform::kWallpaperName, platform::kNoWallpaper);
    FNoWallpaper = wallpaper == platform::kNoWallpaper;
    // A bare file name lies in the system wallpaper folder. An empty text (the X11 desktop's answer
    // while another program's picture is on the root) names no file: it is not made a folder.
    if (!FNoWallpaper && !wallpaper.empty() && wallpaper.find('/') == std::string::npos)
        wallpaper = FWinDir + "/" + wallpaper;
    setWindowTitle(WallpaperTitle(wallpaper));

    if (FNoWallpaper) {
        OpenFolder(env_.paths.folder);
        return;  // in particular no change at start-up
    }

    const std::string favourite = FavouritePath(*ComboBox1, 0);
    std::string reselect;
    if (ckStartImage->isChecked() && FileExists(favourite)) {
        SetWallPaper(favourite);  // a picture that cannot be loaded ends the start-up sequence here
        // The full folder change, entry 0 first; a folder that cannot be listed ends the reselection.
        if (!OpenFolder(FolderPart(favourite))) return;
        reselect = favourite;
    } else if (FileExists(WallFileName)) {
        reselect = WallFileName;  // in the folder that the settings file chose
    } else {
        return;
    }
    FileListBoxEx1Enter();
    // A name that is not listed leaves the list without a selection and the preview as it was.
    SelectAndShow(FileListBoxEx1->FindEntry(NamePart(reselect)));
    FileListBoxEx1Click();
}

void TWallPaperForm::WinIniChanged() {
    const std::string wallpaper = env_.desktop.ReadDesktopString(platform::kWallpaperName, "");
    FNoWallpaper = wallpaper == platform::kNoWallpaper;

    bool changedByOther = false;
    if (FNoWallpaper) {
        setWindowTitle(tr("現在の壁紙 (なし)"));  // one space, as on every notice
    } else if (DirectBmp) {
        // The last apply handed a source BMP over as it is: whatever folder it lies in is ours.
        setWindowTitle(WallpaperTitle(wallpaper));
    } else {
        // Any file in the program folder (which holds Kelvane.bmp) is the program's own; a bare
        // name has no folder part and so never is.
        const std::string ownFolder = ComparableFolder(env_.paths.folder);
        changedByOther = ComparableFolder(FolderPart(wallpaper)) != ownFolder;
        setWindowTitle(
            changedByOther
                ? tr("%1現在の壁紙は他のソフトで変更されました。").arg(QString::fromStdString(wallpaper))
                : WallpaperTitle(wallpaper));
    }

    changedByOther_ = changedByOther;
    // The title bar's colour is drawn by the window manager, so the red state shows inside the
    // window: its text colour (labels, check boxes, group captions) turns red, and a red marker in
    // the favourites strip says what happened.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, changedByOther
                                               ? QColor(Qt::red)
                                               : QApplication::palette(this).color(QPalette::WindowText));
    setPalette(colours);
    if (changedByOther && LbWallpaperChanged == nullptr) {
        LbWallpaperChanged = new QLabel(tr("他のソフトで変更されました"), Panel1);
        LbWallpaperChanged->setObjectName(QStringLiteral("LbWallpaperChanged"));
        LbWallpaperChanged->setGeometry(6, 7, 184, 15);
        QPalette red = LbWallpaperChanged->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        LbWallpaperChanged->setPalette(red);
    }
    if (LbWallpaperChanged != nullptr) {
        LbWallpaperChanged->setToolTip(tr("現在の壁紙は他のソフトで変更されました。"));
        LbWallpaperChanged->setVisible(changedByOther);
    }
}

}  // namespace mainwindow
