#pragma once
// The real pieces of the main window's environment: the system clock, the <random> generator,
// the primary screen's size and opening a file with its associated program.

#include <random>
#include <string>

#include "imaging/geometry/screen_geometry.h"
#include "mainwindow/environment.h"

namespace mainwindow {

class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override;
};

class StdRandomSource : public RandomSource {
public:
    void Seed(std::uint32_t seed) override;
    int Draw(int n) override;  // uniform in 0 ... n-1; 0 when n < 1

private:
    std::mt19937 generator_;
};

// The primary screen's width and height in device pixels; 0 x 0 when there is no screen.
imaging::Size PrimaryScreenSize();

// Opens the file with the program the desktop associates with it.
void OpenWithShell(const std::string& path);

}  // namespace mainwindow
