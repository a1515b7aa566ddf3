/*
 * Keeps the icons in a table keyed by uID and logs calls beside it. Add, Modify and Delete each
 * work out whether the call succeeds, change the table only if it does, and hand the outcome to
 * Record, so refused calls are logged too. Send goes the other way, from a stored icon to its
 * window.
 */
#include "components/recording_notification_area.h"

#include <QCoreApplication>

#include "components/tray_message_event.h"
#include "components/window_messages.h"

namespace components {

bool RecordingNotificationArea::Add(const NotifyIconData& data) {
    // A kind never passed to SetRefused reads as false here. A second add of a uID fails and
    // leaves the first record untouched.
    const bool ok = hostPresent_ && !refused_[NIM_ADD] && icons_.count(data.uID) == 0;
    if (ok) {
        icons_[data.uID] = {data, data.hWnd};
    }
    return Record(NIM_ADD, data, ok);
}

bool RecordingNotificationArea::Modify(const NotifyIconData& data) {
    const auto it = icons_.find(data.uID);
    const bool ok = !refused_[NIM_MODIFY] && it != icons_.end();
    if (ok) {
        // The callback window is set by the add only.
        it->second.data = data;
        // The whole record was replaced, whatever its flags, so the add's window is put back; it
        // is null if that window has been destroyed.
        it->second.data.hWnd = it->second.window.data();
    }
    return Record(NIM_MODIFY, data, ok);
}

bool RecordingNotificationArea::Delete(const NotifyIconData& data) {
    // A refused delete stops before the erase, so the icon stays.
    const bool ok = !refused_[NIM_DELETE] && icons_.erase(data.uID) == 1;
    return Record(NIM_DELETE, data, ok);
}

bool RecordingNotificationArea::Record(std::uint32_t message, const NotifyIconData& data, bool succeeded) {
    calls_.push_back({message, data, succeeded});
    return succeeded;
}

const NotifyIconData* RecordingNotificationArea::Shown(std::uint32_t uID) const {
    const auto it = icons_.find(uID);
    // Points into the table: a later Modify changes what it shows, a Delete ends its life.
    return it == icons_.end() ? nullptr : &it->second.data;
}

void RecordingNotificationArea::SetHostPresent(bool present) {
    if (present == hostPresent_) {
        return;
    }
    // Set before the handler runs, so a handler that adds icons already meets the new state.
    hostPresent_ = present;
    if (hostHandler_) {
        hostHandler_(present);
    }
}

void RecordingNotificationArea::SetRefused(std::uint32_t message, bool refused) {
    refused_[message] = refused;
}

bool RecordingNotificationArea::Send(std::uint32_t uID, std::uint32_t mouseMessage) {
    const auto it = icons_.find(uID);
    if (it == icons_.end()) {
        return false;
    }
    if (QObject* window = it->second.window.data()) {
        SendTo(window, it->second.data.uCallbackMessage, uID, mouseMessage);
    }
    return true;
}

void RecordingNotificationArea::SendTo(QObject* window, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    // sendEvent does not take ownership and returns after delivery, so the event can live on the
    // stack.
    TrayMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(window, &event);
}

}  // namespace components
