#pragma once
// The one QApplication of a test program with widgets, made on first use and never destroyed
// (Qt's own statics are gone by the time static objects die at exit). These tests never touch a
// real display, whatever the environment says: the application is offscreen.

#include <QApplication>

namespace testsupport {

QApplication& TestApplication();

}  // namespace testsupport
