#pragma once
// A window message as a Qt event: how a notification area delivers its callback message
// (uCallbackMessage, the icon's ID, the mouse message) to the window named in the record.

#include <QEvent>
#include <cstdint>

namespace components {

class TrayMessageEvent : public QEvent {
public:
    TrayMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(EventType()), Msg(message), WParam(wParam), LParam(lParam) {}

    // The event type registered for window messages, the same for the whole process.
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    const std::uint32_t Msg;
    const std::uintptr_t WParam;
    const std::intptr_t LParam;
};

}  // namespace components
