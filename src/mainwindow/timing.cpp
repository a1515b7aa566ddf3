/*
 * Logs the time since the caller's start point, taken on the steady clock so that changes to the
 * system time cannot distort it.
 */
#include "mainwindow/timing.h"

namespace mainwindow {

Q_LOGGING_CATEGORY(lcTiming, "kelvane.timing", QtWarningMsg)

void LogTiming(const char* what, std::chrono::steady_clock::time_point started, const std::string& path) {
    // Skips the formatting while info lines are off.
    if (!lcTiming().isInfoEnabled()) return;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    qCInfo(lcTiming).noquote() << what << QString::number(elapsed.count(), 'f', 1) << "ms"
                               << QString::fromStdString(path);
}

}  // namespace mainwindow
