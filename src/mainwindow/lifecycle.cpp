// The window's life: creation sequence, showing and hiding (resident in the notification area or
// an ordinary window without one), the About box, the exit command and the end of the session,
// the log page's key, and the guard that hands escaping errors to the error report.

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMoveEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <exception>
#include <iostream>

#include "components/file_list_box_ex.h"
#include "components/notification_area.h"
#include "components/tray_icon.h"
#include "language/outside_messages.h"
#include "mainwindow/error_report.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"
#include "platform/session/long_work.h"
#include "platform/session/message_sink.h"
#include "platform/session/taskbar_hints.h"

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

    const int mode = rgAutoChange->ItemIndex();
    sbChangeWallPaper->setEnabled(mode == 1);
    SpnEdSec->setEnabled(mode == 0);
    SpnEdMin->setEnabled(mode == 0);
    ApplyImageSizeEnabling();
    ApplyBlankEnabling();

    ReadCurrentWallPaper();
    SetTimerInterval();
    PageControl1->setCurrentWidget(TabSheet1);
    SetTrayIcon(":/icons/BLUE.png");
}

void TWallPaperForm::StartInTray(std::chrono::milliseconds wait) {
    if (resident_) return;
    // A window shown meanwhile (by a later start, or by losing an area that came and went) stays
    // as it is.
    QTimer::singleShot(wait, this, [this] {
        if (!resident_ && !isVisible()) show();
    });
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

// A close request only hides the window; the program goes on in the notification area. Without
// one the window is minimized instead, so that its taskbar button still leads back to it.
void TWallPaperForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (resident_) {
        hide();
    } else {
        showMinimized();
    }
}

// Minimizing hides the window instead; it is never left minimized while it is resident.
void TWallPaperForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (resident_ && event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    }
}

void TWallPaperForm::NotificationAreaChanged(bool present) {
    // An icon that found no area at start enters the one that appeared (a refusal throws).
    if (present) TrayIcon1->SetVisible(true);
    SetResident(present && TrayIcon1->Registered());
}

void TWallPaperForm::SetResident(bool resident) {
    if (residentSet_ && resident == resident_) return;
    const bool first = !residentSet_;
    residentSet_ = true;
    resident_ = resident;
    // The window manager reads the window's type and states when the window is mapped.
    const bool shown = isVisible();
    if (shown) hide();
    // A change of flags makes a new native window, which may place the frame anew: keep it where
    // the settings put it.
    const QPoint position = OwnAreaOrigin().value_or(geometry().topLeft());
    setWindowFlag(Qt::Tool, resident);
    platform::SetSkipTaskbar(static_cast<std::uintptr_t>(winId()), resident);
    setGeometry(QRect(position, size()));
    LbNoTrayNotice->setVisible(!resident);
    setFixedSize(609, resident ? 442 : 442 + NoticeHeight);
    // A window that loses its notification area shows itself: it could not be reached otherwise.
    if (shown || (!resident && !first)) {
        if (!resident) setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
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

void TWallPaperForm::PageControl1Change() {
    if (PageControl1->currentWidget() == TabSheet1) FileListBoxEx1->setFocus();
}

bool TWallPaperForm::FileListBoxEx1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's 0 with exactly Ctrl held: Shift, Alt or Meta as well, or the main 0, do nothing.
    const bool keypadZero = key == Qt::Key_0 && (modifiers & Qt::KeypadModifier);
    if (!keypadZero || (modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    const int index = PageControl1->indexOf(TabSheet2);
    if (PageControl1->isTabVisible(index)) {
        if (PageControl1->currentWidget() == TabSheet2) PageControl1->setCurrentWidget(TabSheet1);
        PageControl1->setTabVisible(index, false);
    } else {
        PageControl1->setTabVisible(index, true);
    }
    return true;
}

void TWallPaperForm::Guarded(const std::function<void()>& handler) {
    if (platform::LongWorkRunning()) {
        heldHandlers_.push_back(handler);
        return;
    }
    ReportErrors(handler);
}

void TWallPaperForm::RunHeldHandlers() {
    std::vector<std::function<void()>> held;
    held.swap(heldHandlers_);
    for (const std::function<void()>& handler : held) Guarded(handler);
}

void TWallPaperForm::ReportErrors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorReport(env_.messages, env_.paths.ExecutableName(), error);
    } catch (...) {
        ShowErrorReport(env_.messages, env_.paths.ExecutableName(),
                        tr("予期しないエラーが発生しました").toStdString());
    }
}

}  // namespace mainwindow
