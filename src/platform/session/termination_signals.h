#pragma once
// SIGTERM, SIGINT and SIGHUP (the session's end, kill, Ctrl+C, a closed terminal) as a Qt signal
// on the user-interface thread, so that the program can save and end in order. The POSIX handler
// only writes the signal's number to a pipe; a signal that comes while the last one is still being
// handled waits in the pipe and cannot interrupt the work.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; one object per process.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the default handling back.
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
