#pragma once
// Qt ends a program whose display it cannot open with an abort and an English message of its
// own. While the application object is made, DisplayFailureReport turns that end into a
// Japanese message naming the display on standard error and exit status 1.

#include <string>

namespace app {

class DisplayFailureReport {
public:
    // Takes over Qt's messages until End(); `argc` and `argv` as main() got them (the program's
    // name and Qt's -display and -platform options are read from them).
    DisplayFailureReport(int argc, char* argv[]);
    ~DisplayFailureReport() { End(); }
    DisplayFailureReport(const DisplayFailureReport&) = delete;
    DisplayFailureReport& operator=(const DisplayFailureReport&) = delete;

    // The application object is made: Qt's messages go where they went before, those held
    // meanwhile first.
    void End();

private:
    bool ended_ = false;
};

}  // namespace app
