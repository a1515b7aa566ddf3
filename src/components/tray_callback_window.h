#pragma once
// The hidden receiver of the notification area's messages for every tray icon of the process.
// The first icon creates it as a child of its owner; it dies with that owner, and the next icon
// that needs it creates a new one.

#include <QObject>
#include <QPointer>
#include <cstdint>

namespace components {

class TrayIcon;

class TrayCallbackWindow : public QObject {
    Q_OBJECT

public:
    // The receiver of the process, created with the given owner (or the application) when none lives.
    static TrayCallbackWindow* Instance(QObject* owner);

    bool event(QEvent* event) override;

    // The completion of a single-click wait, run on the user-interface thread.
    void SingleClickDone();

private:
    explicit TrayCallbackWindow(QObject* owner);

    void TrayNotify(std::uintptr_t iconID, std::intptr_t mouseMessage);

    QPointer<TrayIcon> FCurrentIcon;  // the icon whose message came last
};

}  // namespace components
