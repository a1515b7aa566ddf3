// The window's life: creation sequence, showing, the About box, the exit command and the end of
// the session.

#include <QApplication>
#include <QMessageBox>
#include <QMoveEvent>
#include <QTabWidget>
#include <exception>
#include <iostream>

#include "components/file_list_box_ex.h"
#include "components/notification_area.h"
#include "language/outside_messages.h"
#include "mainwindow/error_report.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"
#include "platform/session/message_sink.h"

namespace mainwindow {

TWallPaperForm::TWallPaperForm(Environment& environment, QWidget* parent)
    : QWidget(parent), env_(environment), prefetcher_(std::make_unique<PreviewPrefetcher>()) {
    BuildLayout();
    WireHandlers();
    // An error here skips the rest of the sequence; the window is shown all the same.
    Guarded([this] { FormCreate(); });
}

TWallPaperForm::~TWallPaperForm() {
    env_.notificationArea.WatchHost(nullptr);
    FormDestroy();
}

void TWallPaperForm::FormCreate() {
    // A session whose wallpaper nothing here can change says so once; browsing and preview go on.
    if (const std::string reason = env_.desktop.UnservedReason(); !reason.empty())
        env_.messages.Show(ApplicationTitle(env_.paths.ExecutableName()),
                           language::OutsideMessage(reason).toStdString(), platform::MessageKind::Warning);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
    BackBitmap = imaging::Bitmap();
    // The desktop service stands in for the Win.ini reader; it lives as long as the program.
    FWinDir = env_.windowsDirectory;
    LoadSettings();

    ApplyModeEnabling();
    ApplyImageSizeEnabling();
    ApplyBlankEnabling();
    ShowMonitors();

    ReadCurrentWallPaper();
    SetTimerInterval();
    PageControl1->setCurrentWidget(TabSheet1);
    SetTrayIcon(":/icons/BLUE.png");
}

void TWallPaperForm::FormShow() {
    if (PageControl1->currentWidget() == TabSheet1) FileListBoxEx1->setFocus();
}

void TWallPaperForm::FormDestroy() { BackBitmap = imaging::Bitmap(); }

void TWallPaperForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Guarded([this] { FormShow(); });
}

// Where the window went (placed by the window manager, or moved by the user), as the display has it.
void TWallPaperForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    OwnAreaOrigin();
}

void TWallPaperForm::pMnFormShowClick() {
    // A window minimized while there is no notification area comes back too.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (PageControl1->currentWidget() == TabSheet1) FileListBoxEx1->setFocus();
}

void TWallPaperForm::pmnVersionClick() {
    // Modal for the user, but the handler returns at once, so the tray and the timer go on.
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setFont(QApplication::font());  // a system dialog, not in the window's face
    box->setWindowTitle(tr("Kelvane のバージョン情報"));
    box->setIconPixmap(QIcon(QStringLiteral(":/icons/MAINICON.png")).pixmap(32, 32));
    box->setText(QStringLiteral("Kelvane"));
    box->setInformativeText(
        tr("デスクトップの壁紙を取り替える常駐プログラム\n"
           "バージョン 0.1.0\n\n"
           "Kelvane の開発者一同"));
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
}

void TWallPaperForm::pMnExitClick() {
    SaveSettings();  // a failing save ends the handler here: the program goes on
    // exit, not quit: Qt's quit first asks every visible window to close, which this one refuses.
    QCoreApplication::exit(0);
}

void TWallPaperForm::EndWithSession() {
    if (ending_) return;
    ending_ = true;
    int status = 0;
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        std::cerr << env_.paths.ExecutableName() << ": " << language::ErrorMessage(error).toStdString()
                  << std::endl;
        status = 1;
    }
    QCoreApplication::exit(status);
}

}  // namespace mainwindow
