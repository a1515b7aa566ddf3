#pragma once
// A notification area for tests: it keeps the icons it was given like the shell does, records
// every call with a copy of its record, can be told to refuse calls, and lets a test send any
// mouse message as the shell would. It has a host until a test takes it away (SetHostPresent);
// without one it refuses every add, like a desktop without a notification area.

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "components/notification_area.h"

namespace components {

class RecordingNotificationArea : public NotificationArea {
public:
    struct Call {
        std::uint32_t message;  // NIM_ADD, NIM_MODIFY or NIM_DELETE
        NotifyIconData data;
        bool succeeded;
    };

    bool Add(const NotifyIconData& data) override;
    bool Modify(const NotifyIconData& data) override;
    bool Delete(const NotifyIconData& data) override;
    QPoint CursorPos() const override { return cursorPos_; }
    bool HostPresent() const override { return hostPresent_; }
    void WatchHost(std::function<void(bool present)> handler) override { hostHandler_ = std::move(handler); }

    // A notification area appears or goes away; the watcher hears of a change at once.
    void SetHostPresent(bool present);

    // Every call so far, oldest first.
    const std::vector<Call>& Calls() const { return calls_; }
    const Call& LastCall() const { return calls_.back(); }
    void ClearCalls() { calls_.clear(); }

    // The record of the icon uID as the area holds it, or none when it is not in the area.
    const NotifyIconData* Shown(std::uint32_t uID) const;

    // Makes every later call of that kind (NIM_ADD ...) fail, like a shell without an area.
    void SetRefused(std::uint32_t message, bool refused);
    void SetCursorPos(QPoint pos) { cursorPos_ = pos; }

    // Delivers the mouse message for icon uID to the window named in its record, at once;
    // false when no such icon is in the area.
    bool Send(std::uint32_t uID, std::uint32_t mouseMessage);
    // Delivers any window message to a window, at once (also for IDs the area does not hold).
    static void SendTo(QObject* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    struct Entry {
        NotifyIconData data;
        QPointer<QObject> window;
    };

    bool Record(std::uint32_t message, const NotifyIconData& data, bool succeeded);

    std::vector<Call> calls_;
    std::map<std::uint32_t, Entry> icons_;
    std::map<std::uint32_t, bool> refused_;
    QPoint cursorPos_;
    bool hostPresent_ = true;
    std::function<void(bool)> hostHandler_;
};

}  // namespace components
