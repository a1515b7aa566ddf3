#include "support/test_application.h"

#include <QApplication>
#include <QtGlobal>

namespace testsupport {

QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "kelvane";  // the program's own name, which its messages begin with
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

}  // namespace testsupport
