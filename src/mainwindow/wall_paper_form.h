#pragma once
// The main window. Its controls carry the names of the window's layout (rgDisp, ckBlank,
// FileListBoxEx1, ...) and are public, like the published fields of a form, so that tests can
// drive them as a user would. The handlers are split into files by concern:
//   layout.cpp      building the controls at their positions, one function per strip and page
//   wiring.cpp      every handler wired to its control, the key filter, Guarded
//   lifecycle.cpp   FormCreate, showing, About box, exit, the end of the session
//   resident.cpp    the tray icon in the notification area, or an ordinary window without one
//   settings.cpp    LoadSettings, SaveSettings
//   wallpaper.cpp   SetWallPaper, sbChangeWallPaperClick, sbNoPaperClick
//   preview.cpp     ShowPreview, the option handlers and their enabling rules
//   browsing.cpp    the folder change, the picture list's handlers, previous/next, refresh, the pages
//   monitors.cpp    the monitors page, its handlers, and the monitors changing while the program runs
//   monitor_wallpaper.cpp  the wallpaper of several monitors: their pictures, screens and files
//   rotation.cpp    Timer1Timer, the interval and mode handlers, the change log
//   favourites.cpp  add, open and remove favourites
//   tracking.cpp    ReadCurrentWallPaper, WinIniChanged
// Every handler that Qt calls runs inside Guarded(), which hands an escaping error to the
// application's error report; no exception crosses a Qt frame. The names kept from the old system
// (DmyRightPopupMenu, sbStartImage, pmnReFaileRead, ...) are explained in docs/design.md.

#include <QColor>
#include <QIcon>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/render/render.h"
#include "mainwindow/environment.h"
#include "mainwindow/monitor_arrangement.h"
#include "platform/desktop/monitors.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QRect;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace components {
struct OwnerDrawState;
class TFileListBoxEx;
class TrayIcon;
}  // namespace components

namespace mainwindow {

class FolderTree;
class PreviewImage;
class PreviewPrefetcher;
class RadioGroup;

class TWallPaperForm : public QWidget {
    Q_OBJECT

public:
    // Builds the layout, creates TrayIcon1 (which enters the notification area) and runs
    // FormCreate. Throws components::ENotifyIconError when the icon cannot enter the area.
    explicit TWallPaperForm(Environment& environment, QWidget* parent = nullptr);
    ~TWallPaperForm() override;

    // ---- controls (layout.cpp) ----
    QFrame* Panel1 = nullptr;
    QLabel* LbNowTitle = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    FolderTree* ShellTreeView1 = nullptr;  // the folder tree; it owns the linked ShellComboBox1
    QComboBox* ShellComboBox1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    components::TFileListBoxEx* FileListBoxEx1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* LbFileSource = nullptr;
    PreviewImage* Image1 = nullptr;
    QFrame* Bevel1 = nullptr;
    RadioGroup* rgDisp = nullptr;
    QCheckBox* ckImageSize = nullptr;
    QCheckBox* ckRandomShow = nullptr;
    QCheckBox* ckStartImage = nullptr;
    QCheckBox* ckBlank = nullptr;
    RadioGroup* rgAutoChange = nullptr;
    QSpinBox* SpnEdMin = nullptr;
    QLabel* LbMin = nullptr;
    QSpinBox* SpnEdSec = nullptr;
    QLabel* LbSec = nullptr;
    QToolButton* sbChangeWallPaper = nullptr;
    QFrame* Bevel2 = nullptr;
    QToolButton* sbBefore = nullptr;
    QToolButton* sbAfter = nullptr;
    QToolButton* sbStartImage = nullptr;
    QToolButton* sbBackBmpLoad = nullptr;
    QToolButton* sbNoPaper = nullptr;
    QToolButton* sbExit = nullptr;
    QWidget* TabMonitors = nullptr;  // the monitors page, its tab shown while several are connected
    RadioGroup* rgArrangement = nullptr;
    QCheckBox* ckPortraitToPortrait = nullptr;
    QLabel* LbArrangementReason = nullptr;  // why the desktop offers only the same picture
    QTreeWidget* lvMonitors = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QFrame* Panel5 = nullptr;

    QTimer* Timer1 = nullptr;
    components::TrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* pMnFormShow = nullptr;
    QAction* pmnReFaileRead = nullptr;
    QAction* pmnVersion = nullptr;
    QAction* pMnExit = nullptr;
    QMenu* DmyRightPopupMenu = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* pnDelComboList = nullptr;

    // ---- fields of the window ----
    std::string FWinDir;  // the system wallpaper folder (Windows directory stand-in)
    int FTileWallpaper = -1;
    int FWallpaperStyle = -1;
    bool FbmpSize = false;
    bool FNoWallpaper = false;

    // ---- state that the original kept in unit variables (one window per process) ----
    std::string WallFileName;
    std::string BackBmpFile;
    imaging::Bitmap BackBitmap;
    std::string BackDialogFolder;  // the initial folder of OpenPictureDialog1
    int WallIndex = 0;
    bool DirectBmp = false;
    QColor SelBrushColor;
    QColor SelFontColor;
    bool FromFavourite = false;

    // ---- lifecycle.cpp ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void pMnFormShowClick();
    void pmnVersionClick();
    void pMnExitClick();
    // The end of the session (a termination signal, the session manager): the exit command's
    // save, then the end of the loop. No box is shown, nobody would see it: a failed save goes
    // to the error stream and the program ends with status 1. Later calls do nothing.
    void EndWithSession();

    // ---- settings.cpp ----
    void LoadSettings();
    void SaveSettings();

    // ---- wallpaper.cpp ----
    void SetWallPaper(const std::string& path);
    void sbChangeWallPaperClick();
    void sbNoPaperClick();

    // ---- preview.cpp ----
    void ShowPreview(const std::string& path);
    // ShowPreview's picture and label where the monitors' arrangement applies.
    void ShowArrangementPreview(const std::string& path, const platform::MonitorList& monitors,
                                const imaging::RenderSettings& settings, imaging::Rgb desktopColour);
    // What the preview and an apply render with: the screen, the display mode and the options now.
    imaging::RenderSettings CurrentRenderSettings();
    void ApplyImageSizeEnabling();  // ckImageSize enabled exactly when rgDisp is not 2
    void ApplyBlankEnabling();      // ckBlank enabled when BackBmpFile exists (and was not found damaged) and
                                    // rgDisp is 0
    bool GapFillActive() const;     // ckBlank enabled and checked
    void rgDispClick();
    void ckImageSizeClick();
    void ckBlankClick();
    void sbBackBmpLoadClick();
    // Runs `render` with these settings away from the window (platform::RunLongWork): a long
    // decode or write lets the window paint and answer the window manager, and the handlers that
    // arrive meanwhile wait until this step is done. The tiling messages it raises show after
    // it, before its result or its error; returns how many there were.
    int RenderWhilePainting(const imaging::RenderSettings& settings,
                            const std::function<void(const imaging::RenderSettings&)>& render);
    // Asks the worker for the previews next to the selection (and the selection decoded whole).
    void PrefetchAroundSelection(const imaging::RenderSettings& settings,
                                 imaging::Rgb desktopColour) noexcept;
    PreviewPrefetcher& Prefetcher() { return *prefetcher_; }
    // The file dialog of sbBackBmpLoadClick; tests replace it. Returns "" when cancelled.
    std::function<std::string()> OpenPictureDialog1;

    // ---- browsing.cpp ----
    void ShellTreeView1Change();
    void FileListBoxEx1Click();
    void FileListBoxEx1DblClick();
    void FileListBoxEx1Enter();
    void FileListBoxEx1Exit();
    void FileListBoxEx1DrawItem(components::TFileListBoxEx& control, QPainter& canvas, int index,
                                const QRect& rect, components::OwnerDrawState state);
    void pmnReFaileReadClick();
    void PageControl1Change();
    // Ctrl + keypad 0 shows or hides the log page; true when the key was that combination.
    bool FileListBoxEx1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void sbBeforeClick();
    void sbAfterClick();
    void SelectAndShow(int index);  // select entry index and make it the top visible row
    // Shows `folder` in the tree and the list by program. A folder that cannot be listed is
    // reported and gives false, with the tree, the list, its selection and the preview as they were.
    bool OpenFolder(const std::string& folder);
    std::string SelectedPath() const;
    void FillPreviewWithDesktopColour();

    // ---- rotation.cpp ----
    static constexpr int MinChangeInterval = 10000;
    void Timer1Timer();
    void SpnEdMinChange();
    void SpnEdSecChange();
    void rgAutoChangeClick();
    // rgAutoChange's items. The button applies in manual mode; the interval fields take input in
    // automatic mode; with no mode chosen (-1) neither does, and the timer ticks as automatic.
    static constexpr int AutomaticMode = 0;
    static constexpr int ManualMode = 1;
    void ApplyModeEnabling();
    void SetTimerInterval();  // (minutes x 60 + seconds) x 1000, at least MinChangeInterval
    std::string ChangeLogLine(const std::string& path) const;
    std::uint32_t TimeOfDaySeed() const;  // the random generator's seed: the time of day in milliseconds

    // ---- monitors.cpp ----
    // The monitors now, the primary first; one monitor of ScreenSize() where nothing says more.
    platform::MonitorList Monitors() const;
    Arrangement CurrentArrangement() const;
    // Several monitors and a desktop that can show them something of their own: the wallpaper and
    // the preview follow the arrangement. Otherwise they are made as for one screen.
    bool ArrangementApplies(const platform::MonitorList& monitors) const;
    // The monitors page: its tab while several monitors are connected, the list of them, the
    // arrangements this desktop offers (the others disabled, with its reason).
    void ShowMonitors();
    // The monitors changed while the program runs: the page follows, and the wallpaper that is
    // ours is laid out again for them (the automatic change goes on as it was).
    void MonitorsChanged();
    // Plans the apply of WallFileName for `monitors` so that the monitors that stay keep what they show.
    void KeepShownPictures(const platform::MonitorList& monitors);
    void rgArrangementClick();
    void ckPortraitToPortraitClick();
    void lvMonitorsClick();
    void Image1Click(QPoint point);  // a click on a monitor in the preview selects it
    // The monitor whose picture the size label names; the primary one unless one was chosen.
    std::string SelectedMonitor() const;
    void SelectMonitor(const std::string& name);

    // ---- monitor_wallpaper.cpp ----
    // The pictures of the monitors for an apply or a preview of `path` (one per monitor, in their
    // order): `path` everywhere but with a picture per monitor, where the primary shows `path` and
    // the others pictures of the list (see monitor_pictures.h). The choice made for a preview is
    // kept, so that the apply of the same picture shows what the preview showed.
    std::vector<std::string> MonitorPictures(const std::string& path, const platform::MonitorList& monitors);
    // Is the picture at `path` taller than wide? Nothing when it cannot be read. Read once per
    // state of the file.
    std::optional<bool> PortraitPicture(const std::string& path);
    // A picture of the monitors decoded whole: each once, the one the worker keeps decoded not
    // read again. `pictureOf` gives each monitor's picture as an index for `decode`.
    using Decode = std::function<const imaging::Bitmap&(std::size_t picture)>;
    using MonitorPicturesWork =
        std::function<void(const std::vector<std::size_t>& pictureOf, const Decode& decode,
                           const imaging::RenderSettings& away)>;
    // Runs `work` away from the window (RenderWhilePainting) on `pictures` (one per monitor); the
    // pictures it decoded are kept afterwards like the worker's, for the next preview or apply.
    void WithMonitorPictures(const std::vector<std::string>& pictures,
                             const imaging::RenderSettings& settings, const MonitorPicturesWork& work);
    // The arrangement's preview for these pictures; `pictureSizes` gets each monitor's picture size.
    imaging::Bitmap RenderArrangementPreview(const std::vector<std::string>& pictures,
                                             const platform::MonitorList& monitors,
                                             const imaging::RenderSettings& settings,
                                             imaging::Rgb desktopColour,
                                             std::vector<imaging::Size>& pictureSizes);
    // The files of an apply for several monitors, written: one per monitor, or the composed one.
    // Returns the file that the desktop reads back (the primary monitor's, or the composed one).
    std::string WriteMonitorWallpapers(const platform::MonitorList& monitors,
                                       const imaging::RenderSettings& settings,
                                       const std::vector<std::string>& pictures);
    // Hands the files that WriteMonitorWallpapers wrote for `monitors` to the desktop.
    void HandOverMonitorWallpapers(const platform::MonitorList& monitors);

    // ---- favourites.cpp ----
    static constexpr int MaxFavourites = 10;
    void sbStartImageClick();
    void ComboBox1Change();
    void pnDelComboListClick();

    // ---- tracking.cpp ----
    void ReadCurrentWallPaper();
    void WinIniChanged();
    // A red marker in Panel1 while the desktop shows a wallpaper that another program set (the
    // title bar's colour is the window manager's); made on the first notice, hidden otherwise.
    QLabel* LbWallpaperChanged = nullptr;

    // ---- resident or ordinary window (resident.cpp) ----
    // With its icon in a notification area the window is resident: no taskbar button, closing
    // and minimizing hide it. Without one it is an ordinary window with a taskbar button that
    // minimizes instead, and LbNoTrayNotice says that the icon will come with a notification area.
    bool IsResident() const { return resident_; }
    void NotificationAreaChanged(bool present);
    // The start at login: the window stays hidden while the icon is in a notification area. With
    // none, it waits `wait` for one to appear and then shows as an ordinary window, so that the
    // program can always be reached.
    void StartInTray(std::chrono::milliseconds wait);
    QLabel* LbNoTrayNotice = nullptr;  // below the layout, which grows by NoticeHeight meanwhile
    static constexpr int NoticeHeight = 22;

    // ---- error report (wiring.cpp) ----
    // Runs a handler that Qt calls; an error that escapes it goes to the application's error
    // report. While the picture list waits for a long reading, the handler is held (it must own
    // what it captures) and runs after the reading, so that no action starts in the middle of a
    // folder change.
    void Guarded(const std::function<void()>& handler);
    // The error report alone, for a step inside a running handler.
    void ReportErrors(const std::function<void()>& handler);

    Environment& env() { return env_; }
    imaging::Size ScreenSize() const { return env_.screenSize(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // layout.cpp: the window, then each strip and page in the order of the keyboard focus.
    void BuildLayout();
    void BuildFavouritesStrip();
    void BuildExplorerPage();
    QFrame* BuildFolderStrip();        // Panel3, on the first page's left
    QFrame* BuildPreviewAndOptions();  // Panel2, beside it
    void BuildMonitorsPage();
    void BuildLogPage();
    void BuildTimerAndMenus();
    void BuildNoTrayNotice();
    void WireHandlers();                         // wiring.cpp
    void SetTrayIcon(const char* resourceName);  // resident.cpp: ":/icons/BLUE.png" etc.
    // The preview from what the worker made ahead or decoded, else from the file.
    imaging::PreviewRender MakePreview(const std::string& path, const imaging::RenderSettings& settings,
                                       imaging::Rgb desktopColour);
    // When the user's action began: the tick while the automatic change runs, else now.
    std::chrono::steady_clock::time_point ActionStart() const;
    void EnterNotificationArea();  // resident.cpp: TrayIcon1 in, or waiting for an area
    void SetResident(bool resident);
    void RunHeldHandlers();  // wiring.cpp: the handlers held during long work, in order
    // settings.cpp: where the window's own area starts on the screen (Left and Top are saved so);
    // nothing where the display does not say.
    std::optional<QPoint> OwnAreaOrigin();

    Environment& env_;
    std::unique_ptr<PreviewPrefetcher> prefetcher_;
    std::optional<std::chrono::steady_clock::time_point> tickStarted_;
    // The tray's pictures, each made once: a fresh QIcon has a fresh cache key, so the pixmaps
    // drawn from it would pile up in Qt's pixmap cache with every apply.
    std::map<std::string, QIcon> trayIcons_;
    bool resident_ = false;
    bool residentSet_ = false;
    bool ending_ = false;
    std::vector<std::function<void()>> heldHandlers_;
    std::optional<QPoint> seenOrigin_;  // the window's own area, last seen on the display
    bool settingsLoaded_ = false;       // LoadSettings ran to its end
    bool backgroundDamaged_ = false;    // BackBmpFile could not be read at start-up (gap filling off)
    bool changedByOther_ = false;       // the desktop shows a wallpaper that another program set
    std::string selectedMonitor_;       // the monitor chosen in the preview or the list ("" the primary)
    // The pictures chosen for the monitors: by the last preview (for its picture and monitors) and
    // by the last apply (what each monitor shows, by its name).
    struct PlannedPictures {
        std::string path;
        std::vector<std::string> monitorNames;
        std::string folder;  // the list's
        bool randomOrder = false;
        bool portraitMatching = false;
        std::vector<std::string> pictures;
        friend bool operator==(const PlannedPictures&, const PlannedPictures&) = default;
    };
    // A plan for these monitors as the options and the list are now (no pictures yet).
    PlannedPictures PlanFor(const std::string& path, const platform::MonitorList& monitors) const;
    // The list's pictures for `monitors` after the primary's `path`, besides the `kept` ones.
    std::vector<std::string> ChoosePictures(const std::string& path, const platform::MonitorList& monitors,
                                            const std::vector<std::string>& kept);
    std::optional<PlannedPictures> plannedPictures_;
    std::vector<std::pair<std::string, std::string>> shownPictures_;
    struct PortraitAnswer {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        std::optional<bool> portrait;
    };
    std::map<std::string, PortraitAnswer> portraitPictures_;  // by path, for the file's size and time
};

}  // namespace mainwindow
