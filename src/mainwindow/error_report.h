#pragma once
// The application's error report: an error that escapes an event handler is shown in a modal box
// with a stop icon and OK, and the program goes on.

#include <exception>
#include <string>

namespace platform {
class MessageSink;
}

namespace mainwindow {

// The message as the box shows it: a "." is appended unless the text is empty or its last byte
// sorts at or below "." (so "…。" gets one, "…." and "…!" do not).
std::string WithFullStop(const std::string& message);

// The application title from the executable's file name: cut at its first ".", the first letter
// in upper case and every letter after it in lower case ("kelvane" gives "Kelvane").
std::string ApplicationTitle(const std::string& executableName);

// Shows the error box: the message with its full stop, the application title as caption. A
// message of a Qt-free layer comes in the user's language (language/outside_messages.h).
void ShowErrorReport(platform::MessageSink& messages, const std::string& executableName,
                     const std::string& message);
// The same for an error: an imaging error is translated from its parts.
void ShowErrorReport(platform::MessageSink& messages, const std::string& executableName,
                     const std::exception& error);

}  // namespace mainwindow
