#include "support/core_application.h"

#include <QCoreApplication>

namespace testsupport {

QCoreApplication& CoreApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "kelvane";  // the program's own name, which its messages begin with
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

}  // namespace testsupport
