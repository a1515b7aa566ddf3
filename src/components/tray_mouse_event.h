#pragma once
// The mouse button and shift state that the tray icon's mouse events carry.

#include <QFlags>

namespace components {

enum class MouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event; a tray message names one button at most.
enum class ShiftKey : unsigned {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(ShiftState, ShiftKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(ShiftState)

}  // namespace components
