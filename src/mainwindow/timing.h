#pragma once
// The timing lines: one per preview and per apply, with the milliseconds from the user's action
// (or the automatic change's tick) to the result on screen or on the desktop, and the file.
// Off by default; QT_LOGGING_RULES="kelvane.timing=true" turns them on.

#include <QLoggingCategory>
#include <chrono>
#include <string>

namespace mainwindow {

Q_DECLARE_LOGGING_CATEGORY(lcTiming)

// Writes "<what> <ms> ms <path>" to the kelvane.timing category.
void LogTiming(const char* what, std::chrono::steady_clock::time_point started, const std::string& path);

}  // namespace mainwindow
