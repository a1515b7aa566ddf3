#pragma once
// What reaches the program from outside its window: a later start that wants the main window,
// and the end of the session (SIGTERM, SIGINT, SIGHUP, the session manager).

#include <string>

namespace mainwindow {
class TWallPaperForm;
}

namespace app {

// The running copy listens, for as long as the form lives: a later start's request shows the
// window as "設定画面(&T)" does, the end of the session saves and ends as the exit command does.
void ListenForOutsideRequests(mainwindow::TWallPaperForm& form, const std::string& socketPath);

// A later start: asks the running copy to show its window. Returns the exit status: 0 when the
// copy took the request; 1, after a box that says so, when it did not answer.
int ShowRunningCopy(const std::string& socketPath);

}  // namespace app
