#pragma once
// The one Qt application of a test program without widgets, made on first use and never
// destroyed (Qt's own statics are gone by the time static objects die at exit). A program that
// already made its application gets that one. Tests that set the environment the application
// reads (the bus, the platform) call it afterwards.

#include <QCoreApplication>

namespace testsupport {

QCoreApplication& CoreApplication();

}  // namespace testsupport
