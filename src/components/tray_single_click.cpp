#include "components/tray_single_click.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "components/tray_callback_window.h"

namespace components {

namespace {

// GetDoubleClickTime: the desktop's double-click interval, which tests may set through the
// application's style hints.
unsigned long DoubleClickTime() {
    const int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return ms > 0 ? static_cast<unsigned long>(ms) : 0UL;
}

}  // namespace

void TraySingleClick::Start(TrayCallbackWindow* receiver) {
    auto* thread = new TraySingleClick(DoubleClickTime() + 50);
    // Blocking: the thread waits until SingleClickDone has run, as a synchronised call would.
    connect(thread, &TraySingleClick::Done, receiver, &TrayCallbackWindow::SingleClickDone,
            Qt::BlockingQueuedConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

TraySingleClick::TraySingleClick(unsigned long waitMs) : FWaitMs(waitMs) { ++running_; }

TraySingleClick::~TraySingleClick() { --running_; }

void TraySingleClick::SetSleep(Sleep sleep) { sleep_ = std::move(sleep); }

void TraySingleClick::run() {
    if (sleep_) {
        sleep_(FWaitMs);
    } else {
        msleep(FWaitMs);
    }
    emit Done();
}

}  // namespace components
