#pragma once
// Whether the window manager gives a top-level window a taskbar button and a task-switcher entry.

#include <cstdint>

namespace platform {

// Sets (skip) or clears (!skip) _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER on the
// native window, for the window manager to read when the window is next mapped: call it while
// the window is hidden. Window managers such as icewm give a plain tool window a taskbar button
// all the same, so the tool flag alone is not enough. Does nothing where the display is not X11.
void SetSkipTaskbar(std::uintptr_t nativeWindow, bool skip);

}  // namespace platform
