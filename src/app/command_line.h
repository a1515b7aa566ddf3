#pragma once
// The program's command line. Without arguments the program starts as a resident program; with
// --in-tray it starts without showing its window (the start at login). Every other argument asks
// for something else, done without a window or a display:
//   --help (-h)               the usage on standard output
//   --version (-v)            the version on standard output
//   --autostart on|off        writes or removes the user's start-at-login entry
// Anything else is a usage error: a message and the usage on standard error, exit status 2.
// The toolkit's own options (-session ID, which a session manager gives the program it restores
// at login, -display NAME, -platform NAME, ...) are left to Qt: with nothing else, the program
// starts.

#include <QString>
#include <QStringList>
#include <chrono>
#include <ostream>

namespace app {

enum class CommandLineAction { Start, StartInTray, Help, Version, AutostartOn, AutostartOff, UsageError };

struct CommandLine {
    CommandLineAction action = CommandLineAction::UsageError;
    QString error;  // why the arguments are wrong, for UsageError
};

// `arguments` as the process got them, the program's name first. Help wins over version, version
// over autostart, and each of them over --in-tray, when several are given.
CommandLine ParseCommandLine(const QStringList& arguments);

// What RunCommandLine returns for Start and StartInTray: the program goes on to start.
inline constexpr int kStartTheProgram = -1;
inline constexpr int kStartInTray = -2;

// How long a start with --in-tray waits for a notification area before it shows the window: at
// login the panel often comes up a little after the programs that the session starts.
inline constexpr std::chrono::seconds kNotificationAreaWait{10};

// Parses and carries out the command line; returns the exit status: 0 done, 1 the autostart entry
// could not be written or removed, 2 a usage error; kStartTheProgram for Start, kStartInTray for
// StartInTray. Needs a QCoreApplication.
int RunCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err);
// The same for main(): makes the QCoreApplication and uses standard output and error.
int RunCommandLine(int argc, char* argv[]);

}  // namespace app
