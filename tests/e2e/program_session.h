#pragma once
// The real program on a private display, driven as a person would: ProgramSession starts Xvfb
// with a tray host (trayer by default; or a panel speaking StatusNotifierItem on a private session
// bus; or none), a temporary program folder (KELVANE_HOME) and configuration folder
// (XDG_CONFIG_HOME, which holds the X11 desktop's store), and runs `kelvane` there with the X11
// desktop backend. It finds windows with xdotool, clicks and types with xdotool, reads the root
// window's pixels, takes screenshots, and stops everything it started.
//
//   ProgramSession session;
//   session.WriteSettings("[Option]\nAuto=1\n");
//   ASSERT_TRUE(session.Start());
//   const std::string window = session.MainWindow();
//   session.ClickInWindow(window, x, y);

#include <sys/types.h>

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "support/poll.h"
#include "support/x_session.h"

namespace testsupport {

// Where "壁紙変更" lies in the main window (the middle of the button), in the window's coordinates.
inline constexpr int kChangeButtonX = 537;
inline constexpr int kChangeButtonY = 392;

// The notification-area hosts a session can start: trayer speaks XEmbed only, xfce4-panel (its
// systray plugin) StatusNotifierItem and XEmbed, lxqt-panel (its statusnotifier plugin)
// StatusNotifierItem only. The panels run on the session's private bus, in a private home.
enum class TrayHost { NoHost, Trayer, XfcePanel, LxqtPanel };

// One _NET_WM_PING of PingUntil: when it was sent and when its answer came, in milliseconds from
// the first; no answer when none came before the end.
struct PingRecord {
    double sentMs = 0;
    std::optional<double> answeredMs;
};

class ProgramSession {
public:
    explicit ProgramSession(bool trayHost = true);
    // With a private session bus for the program (and the panels); without one the program finds
    // no bus at all.
    ProgramSession(TrayHost host, bool sessionBus);
    // With trayer on a screen of this size: one monitor, or those the test makes with xrandr.
    ProgramSession(int screenWidth, int screenHeight);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // False when the display, the bus or the tray host could not be started.
    bool Ok() const { return x_.Ok() && home_.isValid() && config_.isValid() && hostOk_; }
    // Starts a tray host now (a panel needs the session bus); true once it serves.
    bool StartHost(TrayHost host);
    // Runs a shell command on the display and the session bus; what it printed.
    std::string OnBus(const std::string& command) const;
    // Sends a signal to the program.
    void Signal(int signalNumber) const;
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void CloseWindow(const std::string& window) const;
    XSession& X() { return x_; }
    const XSession& X() const { return x_; }

    std::string Home() const;          // the program folder, with its trailing "/"
    std::string ConfigHome() const;    // XDG_CONFIG_HOME, with its trailing "/"
    std::string SettingsFile() const;  // Home() + "kelvane.ini"
    std::string ConvertedWallpaper() const { return Home() + "Kelvane.bmp"; }
    void WriteSettings(const std::string& text) const;
    // The X11 desktop's store of the [Desktop] values.
    void WriteDesktopStore(const std::string& text) const;
    // The whole file, or nothing when it does not exist.
    std::optional<std::string> ReadFile(const std::string& path) const;

    // The value of KELVANE_DESKTOP for the next start ("x11" unless set).
    std::string desktopBackend = "x11";
    // The program's arguments for the next starts (none unless set).
    std::vector<std::string> arguments;
    // The value of LANG for the next start (the program's language follows it).
    std::string locale = "ja_JP.UTF-8";
    // When set, the next start writes its timing lines (one per preview and apply, see
    // mainwindow/timing.h), with the rest of its standard error, to this file.
    std::string timingLog;

    // Starts the program and waits until its main window is mapped; false when it is not.
    bool Start();
    // Starts the program and returns at once.
    void Launch();
    // Starts another copy and waits for it to end; its exit status, or -1 when it did not end.
    int RunSecondCopy(int timeoutMs = kComponentDeadlineMs);
    // Starts `copies` copies at the same moment and waits until all but one have ended; the number
    // that still run then (the one left becomes the session's program; more than one are stopped),
    // or -1 when a copy ended with a status other than 0.
    int StartCopiesAtOnce(int copies, int timeoutMs = kComponentDeadlineMs);
    bool Running();
    // Waits for the program to end; its exit status, or -1 when it still runs.
    int WaitForExit(int timeoutMs = kComponentDeadlineMs);

    // The main window's X id as xdotool prints it ("" when there is none).
    std::string MainWindow() const;
    // The first visible window whose title matches the regular expression ("" when none).
    std::string FindWindow(const std::string& titlePattern) const;
    std::string WindowTitle(const std::string& window) const;
    // The window that holds the program's tray icon inside the tray host ("" when not docked).
    std::string TrayIconWindow() const;

    void ClickInWindow(const std::string& window, int x, int y, int button = 1) const;
    // Sends the window a _NET_WM_PING and waits for the program's answer: the program has then
    // handled the X input sent before (a click, a key). False when no answer came.
    bool WaitForInputHandled(const std::string& window, int timeoutMs = kComponentDeadlineMs) const;
    // Pings the window one ping at a time, the next as soon as the last is answered, until `ended`
    // holds (looked at about every 5 ms) or `timeoutMs` have passed.
    std::vector<PingRecord> PingUntil(const std::string& window, const std::function<bool()>& ended,
                                      int timeoutMs = 120000) const;
    void Key(const std::string& keys) const;  // xdotool key syntax: "ctrl+KP_0", "x"

    // The program's message boxes carry the application title alone ("Kelvane").
    std::string MessageBox() const { return FindWindow("^Kelvane$"); }
    // Copies the message of an open box (a click on its text, Ctrl+A, Ctrl+C) and reads it from
    // the clipboard, emptied first; "" when nothing came.
    std::string MessageBoxText(const std::string& box) const;
    // Presses Return on the box (focused first; there is no window manager to do it) and waits
    // until the window is gone; false when it stays.
    bool CloseMessageBox(const std::string& box) const;
    // The text on the display's clipboard, as UTF-8 ("" when nobody owns it).
    std::string ClipboardText() const;

    // A pixel of the root window as the screen shows it.
    imaging::Rgb RootPixel(int x, int y) const;
    // A PNG of the whole screen, or of one window.
    bool Screenshot(const std::string& pngPath, const std::string& window = "") const;

private:
    pid_t Spawn() const;
    bool StartSessionBus();
    // Starts a bus or panel program in the panels' home; its output goes to `output` or nowhere.
    pid_t SpawnOnBus(const std::vector<std::string>& argv, int output = -1) const;

    XSession x_;
    QTemporaryDir home_;
    QTemporaryDir config_;
    QTemporaryDir runtime_;
    QTemporaryDir panelHome_;
    pid_t program_ = 0;
    pid_t bus_ = 0;
    pid_t panel_ = 0;
    std::string busAddress_;
    bool hostOk_ = true;
};

}  // namespace testsupport
