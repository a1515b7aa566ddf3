#include "app/outside_requests.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>

#include "mainwindow/error_report.h"
#include "mainwindow/qt_message_sink.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/session/running_copy.h"
#include "platform/session/termination_signals.h"

namespace app {

namespace {
constexpr qint64 kStartingCopyWaitMs = 15000;
}  // namespace

void ListenForOutsideRequests(mainwindow::TWallPaperForm& form, const std::string& socketPath) {
    auto* requests = new platform::ShowRequests(socketPath, &form);
    QObject::connect(requests, &platform::ShowRequests::showRequested, &form,
                     [&form] { form.Guarded([&form] { form.pMnFormShowClick(); }); });

    auto* endSignals = new platform::TerminationSignals(&form);
    QObject::connect(endSignals, &platform::TerminationSignals::received, &form,
                     [&form] { form.EndWithSession(); });
    // The session manager asks for the program's data only when the session ends.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.EndWithSession(); });
}

int ShowRunningCopy(const std::string& socketPath) {
    // The running copy takes its lock before it reads its settings and makes its window, so a
    // copy started at nearly the same moment asks again while the first one is still starting.
    QElapsedTimer waited;
    waited.start();
    do {
        if (platform::AskRunningCopyToShow(socketPath)) return 0;
        QThread::msleep(200);
    } while (waited.elapsed() < kStartingCopyWaitMs);
    const std::string title = mainwindow::ApplicationTitle(QCoreApplication::applicationName().toStdString());
    mainwindow::QtMessageSink().Show(
        title,
        QCoreApplication::translate("OutsideRequests", "Kelvane は既に動いていますが、応答がありません。")
            .toStdString(),
        platform::MessageKind::Error);
    return 1;
}

}  // namespace app
