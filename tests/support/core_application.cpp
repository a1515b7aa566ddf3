#include "support/core_application.h"

#include <QCoreApplication>

namespace testsupport {

QCoreApplication& CoreApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "kelvane-test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

}  // namespace testsupport
