// Many applies in one process, on the real X11 backend and a private Xvfb screen: the heap in use
// stays flat from the 100th apply on (a program that changes the wallpaper every few minutes for
// weeks must not grow), and under LeakSanitizer nothing leaks at the end. The number of applies is
// KELVANE_LONG_RUN_APPLIES (default 300, quick enough for every run of the suite); the long run
// itself is 10,000:
//
//   KELVANE_LONG_RUN_APPLIES=10000 ctest --test-dir build-asan -R LongRun --output-on-failure

#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "components/qt_notification_area.h"
#include "mainwindow/system_environment.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/x11/x11_root_desktop.h"
#include "support/recording_message_sink.h"
#include "support/x_session.h"

#if defined(__SANITIZE_ADDRESS__)
#define KELVANE_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVANE_HEAP_FROM_SANITIZER 1
#endif
#endif
#ifdef KELVANE_HEAP_FROM_SANITIZER
// The sanitizer runtime's own count; declared here because GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes that the program has allocated and not freed.
std::size_t HeapInUse() {
#ifdef KELVANE_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

int Applies() {
    const char* text = std::getenv("KELVANE_LONG_RUN_APPLIES");
    const int applies = text ? std::atoi(text) : 0;
    return applies > 100 ? applies : 300;
}

// The whole window as the program builds it, on a private X display with a tray host: the X11
// backend, the real notification area (its icon turns red and blue with every apply).
TEST(LongRun, ManyAppliesKeepTheHeapFlat) {
    testsupport::XSession x({.width = 64, .height = 48, .trayHost = true});
    ASSERT_TRUE(x.Ok());
    ::setenv("DISPLAY", x.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);  // the XEmbed tray, as on a bare X desktop
    int argc = 1;
    char name[] = "kelvane-long-run";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    QTemporaryDir folder;
    const std::string home = folder.path().toStdString() + "/";
    std::vector<std::string> pictures;
    for (int i = 0; i < 4; ++i) {
        QImage image(90 + 10 * i, 60, QImage::Format_RGB888);
        image.fill(QColor(60 * i, 120, 200));
        pictures.push_back(home + "p" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.back()), "JPEG", 90));
    }
    platform::X11RootDesktop desktop(x.Display(), home + "desktop.ini");
    components::QtNotificationArea notificationArea;
    testsupport::RecordingMessageSink messages;
    mainwindow::SystemClock clock;
    mainwindow::StdRandomSource random;
    mainwindow::Environment environment{desktop,
                                        notificationArea,
                                        messages,
                                        clock,
                                        random,
                                        platform::ProgramPaths{home + "kelvane", home},
                                        home + "windows",
                                        [] {
                                            return imaging::Size{64, 48};
                                        },
                                        [](const std::string&) {},
                                        {},
                                        {}};
    mainwindow::TWallPaperForm form(environment);
    form.ckImageSize->setChecked(true);  // fitted to the screen: the streamed resize on every apply

    const int applies = Applies();
    std::size_t after100 = 0;
    for (int n = 1; n <= applies; ++n) {
        form.SetWallPaper(pictures[static_cast<std::size_t>(n) % pictures.size()]);
        QApplication::processEvents();  // the notices and the store watcher, as the event loop runs them
        if (n == 100) after100 = HeapInUse();
    }
    const std::size_t atEnd = HeapInUse();
    EXPECT_TRUE(messages.messages.empty()) << messages.Last().text;
    std::cout << "heap in use after apply 100: " << after100 << " bytes, after apply " << applies << ": "
              << atEnd << " bytes\n";
    // A few kilobytes of caches may settle. Beyond that, less than 256 bytes an apply: 1 MB over
    // 4,000 applies, where the fault this guards against (a new cached tray picture on every
    // apply) took about 2.6 KB an apply.
    const long long allowed = 16 * 1024 + 256LL * (applies - 100);
    EXPECT_LT(static_cast<long long>(atEnd) - static_cast<long long>(after100), allowed);
}

}  // namespace
