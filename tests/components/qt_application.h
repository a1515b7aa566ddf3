#pragma once
// The one QApplication of an offscreen test program, made on first use. These tests never
// touch a real display, whatever the environment says.

#include <QApplication>
#include <QtGlobal>

namespace testsupport {

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "kelvane-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);  // lives until the process ends
    }();
    return *app;
}

}  // namespace testsupport
