#pragma once
// The main window built with a fake environment, for widget tests under QT_QPA_PLATFORM=offscreen:
// MemoryDesktop, a recording notification area and message sink, a fixed 1024 x 768 screen (and
// no list of monitors: one of the screen's size, until a test gives some), a temporary program
// folder, a clock and a random source that the test controls.
//
//   class MyTest : public testsupport::FormFixture {};
//   TEST_F(MyTest, Something) {
//       WriteSettings("[Option]\nAuto=1\n");   // optional: a settings file before start-up
//       auto& form = CreateForm();             // builds the window and runs FormCreate
//       ...
//   }

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/recording_notification_area.h"
#include "imaging/bitmap.h"
#include "mainwindow/environment.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/memory/memory_desktop.h"
#include "support/recording_message_sink.h"
#include "support/test_application.h"

namespace testsupport {

class FakeClock : public mainwindow::Clock {
public:
    std::chrono::system_clock::time_point Now() const override { return now; }
    void Advance(std::chrono::milliseconds step) { now += step; }

    std::chrono::system_clock::time_point now{std::chrono::hours(24 * 365 * 30)};
};

// Draws the queued values in turn (each brought into 0 ... n-1), then 0; records every seed.
class FakeRandom : public mainwindow::RandomSource {
public:
    void Seed(std::uint32_t seed) override { seeds.push_back(seed); }
    int Draw(int n) override;

    std::deque<int> queued;
    std::vector<std::uint32_t> seeds;
    std::vector<int> ranges;  // the n of every draw
};

class FormFixture : public ::testing::Test {
protected:
    FormFixture();
    // The window on another desktop backend (a real one started by the test); `desktop` stays unused.
    explicit FormFixture(platform::DesktopService& desktopService);
    ~FormFixture() override;

    // Builds the main window (layout, tray icon, FormCreate). Call once per test.
    mainwindow::TWallPaperForm& CreateForm();
    mainwindow::TWallPaperForm& Form() { return *form_; }
    // Destroys the window, as the end of the program does.
    void DestroyForm() { form_.reset(); }

    // The program folder, with its trailing "/", and the files in it.
    std::string ProgramFolder() const { return env.paths.folder; }
    std::string SettingsFile() const { return env.paths.SettingsFile(); }
    std::string ConvertedWallpaper() const { return env.paths.ConvertedWallpaper(); }
    // A folder for test pictures (made on first use), with its trailing "/".
    std::string PictureFolder();

    void WriteSettings(const std::string& text) const;
    std::string ReadSettings() const;  // "" when there is no file

    // Writes a picture of one colour; returns its path.
    std::string WriteBmp(const std::string& path, int width, int height, imaging::Rgb colour) const;
    std::string WriteJpeg(const std::string& path, int width, int height, imaging::Rgb colour) const;

    // Plays the system: the monitors become `now`, then the watcher's listeners hear of it.
    void ChangeMonitors(platform::MonitorList now);

    // The icon that TrayIcon1 shows now is the program's resource `resourceName` (":/icons/BLUE.png").
    bool TrayShows(const char* resourceName) const;
    // The window's title.
    std::string Title() const;

    QTemporaryDir folder;
    platform::MemoryDesktop desktop;
    components::RecordingNotificationArea notificationArea;
    RecordingMessageSink messages;
    FakeClock clock;
    FakeRandom random;
    imaging::Size screen{1024, 768};
    std::vector<std::string> openedWithShell;
    platform::MonitorList monitors;  // empty: what the window makes of no list (one monitor)
    std::vector<std::function<void()>> monitorListeners;
    mainwindow::Environment env;

private:
    std::unique_ptr<mainwindow::TWallPaperForm> form_;
};

// Two pictures are the same when their pixels are.
bool SameImage(const QIcon& icon, const char* resourceName);

}  // namespace testsupport
