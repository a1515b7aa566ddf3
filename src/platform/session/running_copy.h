#pragma once
// A later start of the program asks the running copy to show its main window. The running copy
// listens on the session bus, under the program's well-known name (kApplicationId, the
// org.freedesktop.Application interface's Activate on its object path), and on a local socket
// beside its single-instance lock for a session without a bus.

#include <QObject>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

class ShowRequests : public QObject {
    Q_OBJECT

public:
    // Starts listening; socketPath is the local socket's file (see SingleInstance::SocketPath).
    explicit ShowRequests(const std::string& socketPath, QObject* parent = nullptr);
    ~ShowRequests() override;

    // True when the program owns its name on the session bus.
    bool OnSessionBus() const { return onBus_; }

signals:
    // A later start asked for the main window.
    void showRequested();

private:
    std::unique_ptr<QLocalServer> server_;
    bool onBus_ = false;
};

// Asks the running copy to show its main window, over the session bus, else over the local
// socket; true when the copy took the request.
bool AskRunningCopyToShow(const std::string& socketPath);

}  // namespace platform
