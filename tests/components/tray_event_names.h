#pragma once
// How the tests that record a tray icon's events write its buttons and shift states.

#include <string>

#include "components/tray_mouse_event.h"

namespace components {

inline std::string ButtonName(MouseButton button) {
    switch (button) {
        case MouseButton::mbLeft:
            return "left";
        case MouseButton::mbRight:
            return "right";
        case MouseButton::mbMiddle:
            return "middle";
    }
    return "?";
}

// The mouse buttons held ("{L}", "{R}", "{M}"), a "+" when a key or the double-click flag is in it.
inline std::string ShiftName(ShiftState shift) {
    std::string text;
    if (shift & ShiftKey::ssLeft) text += "L";
    if (shift & ShiftKey::ssRight) text += "R";
    if (shift & ShiftKey::ssMiddle) text += "M";
    if (shift & (ShiftKey::ssShift | ShiftKey::ssAlt | ShiftKey::ssCtrl | ShiftKey::ssDouble)) text += "+";
    return "{" + text + "}";
}

}  // namespace components
