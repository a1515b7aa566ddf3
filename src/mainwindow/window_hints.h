#pragma once
// Keeping the main window out of the taskbar and the task switcher.

class QWidget;

namespace mainwindow {

// Marks the window as a tool window and, on X11, sets _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER on its native window before it is first mapped: window managers such
// as icewm give a plain tool window a taskbar button all the same. Elsewhere only the flag is set.
void HideFromTaskbar(QWidget& window);

}  // namespace mainwindow
