#include "platform/desktop/screen_monitors.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

int Scaled(int length, double ratio) { return static_cast<int>(std::lround(length * ratio)); }

// One axis of a screen: where it starts and how long it is, logically and in device pixels.
struct Span {
    int start = 0;
    int logical = 0;
    int device = 0;
    // Where it may end when read either way (see DeviceMonitors).
    int FarEnd() const { return start + std::max(logical, device); }
};

struct Axes {
    Span along;   // the axis whose origins are being placed
    Span across;  // the other one, which says whether two screens are side by side
};

// The device-pixel origins along one axis: in the order of the logical starts, each screen starts
// where a screen side by side with it ends, when it meets that one's logical or device end; a
// screen that meets none keeps its own start, scaled.
std::vector<int> DeviceOrigins(const std::vector<Axes>& screens, const std::vector<double>& ratios) {
    std::vector<std::size_t> order(screens.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return screens[a].along.start < screens[b].along.start;
    });
    std::vector<int> origins(screens.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const Axes& screen = screens[i];
        origins[i] = Scaled(screen.along.start, ratios[i]);
        for (std::size_t before = 0; before < k; ++before) {
            const std::size_t j = order[before];
            const Axes& other = screens[j];
            const bool sideBySide =
                other.across.start < screen.across.FarEnd() && screen.across.start < other.across.FarEnd();
            const bool meets = other.along.start + other.along.logical == screen.along.start ||
                               other.along.start + other.along.device == screen.along.start;
            if (sideBySide && meets) {
                origins[i] = origins[j] + other.along.device;
                break;
            }
        }
    }
    return origins;
}

}  // namespace

MonitorList DeviceMonitors(const std::vector<LogicalScreen>& screens) {
    std::vector<Axes> horizontal;
    std::vector<Axes> vertical;
    std::vector<double> ratios;
    for (const LogicalScreen& screen : screens) {
        const imaging::Rect& g = screen.geometry;
        const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
        const Span x{g.origin.x, g.size.width, Scaled(g.size.width, ratio)};
        const Span y{g.origin.y, g.size.height, Scaled(g.size.height, ratio)};
        horizontal.push_back({x, y});
        vertical.push_back({y, x});
        ratios.push_back(ratio);
    }
    const std::vector<int> left = DeviceOrigins(horizontal, ratios);
    const std::vector<int> top = DeviceOrigins(vertical, ratios);
    MonitorList monitors;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        monitors.push_back({screens[i].name,
                            {{left[i], top[i]}, {horizontal[i].along.device, vertical[i].along.device}},
                            screens[i].primary});
    }
    return Ordered(std::move(monitors));
}

MonitorList ScreenMonitors() {
    std::vector<LogicalScreen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        screens.push_back({screen->name().toStdString(),
                           {{g.x(), g.y()}, {g.width(), g.height()}},
                           screen->devicePixelRatio(),
                           screen == primary});
    }
    return DeviceMonitors(screens);
}

struct ScreenMonitorWatcher::Watch {
    QObject context;
    QTimer settle;
    MonitorList seen = ScreenMonitors();
    std::vector<std::function<void()>> listeners;

    void Follow(QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &context, [this] { settle.start(); });
    }
    void Settled() {
        MonitorList now = ScreenMonitors();
        if (now == seen) return;
        seen = std::move(now);
        // A listener may add another: the ones there now are called.
        const std::vector<std::function<void()>> called = listeners;
        for (const std::function<void()>& listener : called) listener();
    }
};

ScreenMonitorWatcher::ScreenMonitorWatcher(std::chrono::milliseconds settle)
    : watch_(std::make_unique<Watch>()) {
    Watch& watch = *watch_;
    watch.settle.setSingleShot(true);
    watch.settle.setInterval(settle);
    QObject::connect(&watch.settle, &QTimer::timeout, &watch.context, [&watch] { watch.Settled(); });
    for (QScreen* screen : QGuiApplication::screens()) watch.Follow(screen);
    auto* application = qGuiApp;
    QObject::connect(application, &QGuiApplication::screenAdded, &watch.context, [&watch](QScreen* screen) {
        watch.Follow(screen);
        watch.settle.start();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, &watch.context,
                     [&watch] { watch.settle.start(); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, &watch.context,
                     [&watch] { watch.settle.start(); });
}

ScreenMonitorWatcher::~ScreenMonitorWatcher() = default;

void ScreenMonitorWatcher::Subscribe(std::function<void()> listener) {
    watch_->listeners.push_back(std::move(listener));
}

}  // namespace platform
