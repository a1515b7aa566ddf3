/*
 * Moves slow work to a std::async thread and holds the calling thread in a nested event loop until
 * a quit posted by the worker arrives. Only the application's own thread takes that route; on
 * another thread the work runs inline. The counter of nested waits changes on the application's
 * thread alone, around the loop, and is what LongWorkRunning reads.
 */
#include "platform/session/long_work.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <future>

namespace platform {
namespace {

int waiting = 0;  // nested waits of the user-interface thread

bool OnApplicationThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && application->thread() == QThread::currentThread();
}

}  // namespace

void RunLongWork(const std::function<void()>& work, std::chrono::milliseconds after,
                 const std::function<void()>& waitEnded) {
    if (!OnApplicationThread()) {
        work();
        return;
    }
    // Declared before the future: that future's destructor waits for the worker, so the loop
    // outlives the reference the worker holds.
    QEventLoop loop;
    std::future<void> done = std::async(std::launch::async, [&loop, &work] {
        // The destructor posts the quit even when the work throws. Being queued, a quit posted
        // before exec() starts is still delivered inside it.
        struct QuitWhenDone {
            QEventLoop& loop;
            ~QuitWhenDone() { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); }
        } quit{loop};
        work();
    });
    if (after.count() == 0 || done.wait_for(after) != std::future_status::ready) {
        const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++waiting;
        // An application that is ending leaves every event loop at once; get() then waits.
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        --waiting;
        if (cursor) QGuiApplication::restoreOverrideCursor();
        if (waitEnded) waitEnded();
        emit LongWorkWaits::Instance().Ended();
    }
    done.get();  // rethrows what the work threw
}

LongWorkWaits& LongWorkWaits::Instance() {
    static LongWorkWaits waits;
    return waits;
}

bool LongWorkRunning() { return waiting > 0; }

}  // namespace platform
