/*
 * Backs the window's environment with the standard library and Qt; draws share one generator, so a
 * seed fixes the sequence that follows.
 */
#include "mainwindow/system_environment.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <cmath>

namespace mainwindow {

std::chrono::system_clock::time_point SystemClock::Now() const { return std::chrono::system_clock::now(); }

void StdRandomSource::Seed(std::uint32_t seed) { generator_.seed(seed); }

int StdRandomSource::Draw(int n) {
    // With n = 0 the upper bound would be -1, below the lower one, which the distribution forbids.
    if (n < 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator_);
}

imaging::Size PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QSize logical = screen->size();
    // Qt reports logical pixels: 1536 x 864 at ratio 1.25 gives 1920 x 1080.
    const qreal ratio = screen->devicePixelRatio();
    return {static_cast<int>(std::lround(logical.width() * ratio)),
            static_cast<int>(std::lround(logical.height() * ratio))};
}

void OpenWithShell(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace mainwindow
