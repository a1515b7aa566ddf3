// Kelvane: a resident desktop-wallpaper changer. One instance per user and display; the main
// window lives in the notification area and hides instead of closing.

#include <malloc.h>

#include <QApplication>
#include <QIcon>
#include <csignal>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_failure.h"
#include "app/outside_requests.h"
#include "components/qt_notification_area.h"
#include "fileio/atomic_write.h"
#include "language/language.h"
#include "language/outside_messages.h"
#include "mainwindow/error_report.h"
#include "mainwindow/qt_message_sink.h"
#include "mainwindow/system_environment.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/own_desktop_store.h"
#include "platform/desktop/screen_monitors.h"
#include "platform/session/application_id.h"
#include "platform/session/program_paths.h"
#include "platform/session/single_instance.h"

int main(int argc, char* argv[]) {
    // Arguments ask for help, the version or the autostart entry: answered without a display.
    bool inTray = false;
    if (argc > 1) {
        const int status = app::RunCommandLine(argc, argv);
        inTray = status == app::kStartInTray;
        if (status != app::kStartTheProgram && !inTray) return status;
    }
    // A file-size limit must fail a write with an error we report, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Pictures (a few MB each, decoded, resampled and written on every apply) get pages of their
    // own that go back to the system when they are freed. By default the C library raises this
    // bound to the largest block freed so far, after which the pictures come from the heap, which
    // keeps what it once held: the resident memory of a program that runs for weeks would step
    // up by megabytes as the heap fragments.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // No display, or one that does not answer: a message naming it and exit status 1.
    app::DisplayFailureReport displayFailure(argc, argv);
    QApplication application(argc, argv);
    displayFailure.End();
    const language::Translation translation;
    // A second start ends here, before the settings are read or a tray icon exists, once it has
    // asked the running copy to show its window; a start at login leaves the running copy alone.
    const platform::SingleInstance instance("TWallPaperForm");
    if (!instance.IsFirst()) return inTray ? 0 : app::ShowRunningCopy(instance.SocketPath());

    Q_INIT_RESOURCE(kelvane);
    const platform::ProgramPaths paths = platform::DetectProgramPaths();
    // A copy killed in the middle of a write left its hidden temporary (up to a screen-sized BMP).
    std::vector<std::string> written{paths.SettingsFile(), paths.ConvertedWallpaper(),
                                     paths.ComposedWallpaper(), platform::OwnDesktopStorePath()};
    std::vector<std::string> monitorNames;
    for (const platform::Monitor& monitor : platform::ScreenMonitors()) monitorNames.push_back(monitor.name);
    for (const std::string& file : paths.MonitorWallpapers(monitorNames)) written.push_back(file);
    for (const std::string& file : written) fileio::RemoveStaleTemporaries(file);
    const std::string title = mainwindow::ApplicationTitle(paths.ExecutableName());
    application.setApplicationName(QString::fromStdString(title));
    application.setDesktopFileName(QString::fromLatin1(platform::kApplicationId));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));
    // The window hides instead of closing; only the exit command ends the program.
    application.setQuitOnLastWindowClosed(false);

    mainwindow::QtMessageSink messages;
    std::unique_ptr<platform::DesktopService> desktop;
    try {
        desktop = platform::CreateDesktopService();
    } catch (const std::exception& error) {
        // An unknown or unusable desktop: its reason in the error box, like a missing notification area.
        messages.Show(title, language::ErrorMessage(error).toStdString(), platform::MessageKind::Error);
        return 1;
    }
    components::QtNotificationArea notificationArea;
    mainwindow::SystemClock clock;
    mainwindow::StdRandomSource random;
    platform::ScreenMonitorWatcher monitorWatcher;
    mainwindow::Environment environment{
        *desktop,
        notificationArea,
        messages,
        clock,
        random,
        paths,
        platform::SystemWallpaperFolder(),
        &mainwindow::PrimaryScreenSize,
        &mainwindow::OpenWithShell,
        &platform::ScreenMonitors,
        [&monitorWatcher](std::function<void()> listener) { monitorWatcher.Subscribe(std::move(listener)); }};

    std::unique_ptr<mainwindow::TWallPaperForm> form;
    try {
        form = std::make_unique<mainwindow::TWallPaperForm>(environment);
    } catch (const std::exception& error) {
        // Above all ENotifyIconError: a notification area that refused the icon.
        messages.Show(title, language::ErrorMessage(error).toStdString(), platform::MessageKind::Error);
        return 1;
    }
    app::ListenForOutsideRequests(*form, instance.SocketPath());
    if (inTray) {
        form->StartInTray(app::kNotificationAreaWait);
    } else {
        form->show();
    }
    return application.exec();
}
