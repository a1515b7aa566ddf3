/*
 * Surrounds the main window with test doubles and plays the system's part towards it. The
 * constructor fills `env` with references to the fixture's own members and with lambdas that read
 * them on every call, and CreateForm hands that `env` to the window. A test can therefore change
 * `screen` or `monitors` later and the window sees the new value at its next question. Settings
 * have to be written before CreateForm if start-up is to read them.
 */
#include "form_fixture.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <fstream>
#include <sstream>

#include "components/tray_icon.h"
#include "imaging/codecs/bmp_writer.h"

namespace testsupport {

int FakeRandom::Draw(int n) {
    // Recorded before the early returns, so a draw with n below 1 also leaves a trace but takes
    // nothing from the queue.
    ranges.push_back(n);
    if (n < 1) return 0;
    if (queued.empty()) return 0;
    const int value = queued.front();
    queued.pop_front();
    // The second remainder brings negative values into range: with n = 5, 7 gives 2, and -1 gives
    // -1, then 4.
    return ((value % n) + n) % n;
}

FormFixture::FormFixture() : FormFixture(desktop) {}

FormFixture::FormFixture(platform::DesktopService& desktopService)
    : env{desktopService,
          notificationArea,
          messages,
          clock,
          random,
          platform::ProgramPaths{folder.path().toStdString() + "/program/kelvane",
                                 folder.path().toStdString() + "/program/"},
          folder.path().toStdString() + "/windows",
          [this] { return screen; },
          [this](const std::string& path) { openedWithShell.push_back(path); },
          [this] { return monitors; },
          [this](std::function<void()> listener) { monitorListeners.push_back(std::move(listener)); }} {
    TestApplication();
    QDir().mkpath(QString::fromStdString(env.paths.folder));
    QDir().mkpath(QString::fromStdString(env.windowsDirectory));
}

FormFixture::~FormFixture() {
    // The window goes first, while everything `env` refers to still exists.
    form_.reset();
    // Nothing a test left behind may reach the next test.
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

mainwindow::TWallPaperForm& FormFixture::CreateForm() {
    // If the constructor throws, `form_` stays as it was: empty on a first call.
    form_ = std::make_unique<mainwindow::TWallPaperForm>(env);
    return *form_;
}

std::string FormFixture::PictureFolder() {
    const std::string pictures = folder.path().toStdString() + "/pictures/";
    QDir().mkpath(QString::fromStdString(pictures));
    return pictures;
}

void FormFixture::WriteSettings(const std::string& text) const {
    std::ofstream(SettingsFile(), std::ios::binary) << text;
}

std::string FormFixture::ReadSettings() const {
    std::ifstream file(SettingsFile(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void FormFixture::ChangeMonitors(platform::MonitorList now) {
    // Replaced before the listeners run, because they ask for the list through `env`.
    monitors = std::move(now);
    for (const std::function<void()>& listener : monitorListeners) listener();
}

std::string FormFixture::WriteBmp(const std::string& path, int width, int height, imaging::Rgb colour) const {
    imaging::Bitmap bitmap(width, height);
    bitmap.Fill(colour);
    imaging::WriteBmpFile(bitmap, path);
    return path;
}

std::string FormFixture::WriteJpeg(const std::string& path, int width, int height,
                                   imaging::Rgb colour) const {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(colour.red, colour.green, colour.blue));
    EXPECT_TRUE(image.save(QString::fromStdString(path), "JPEG", 95)) << path;
    return path;
}

bool SameImage(const QIcon& icon, const char* resourceName) {
    if (icon.isNull()) return false;
    const QImage expected(QString::fromLatin1(resourceName));
    const QImage shown = icon.pixmap(expected.size()).toImage().convertToFormat(expected.format());
    return shown == expected;
}

bool FormFixture::TrayShows(const char* resourceName) const {
    return SameImage(form_->TrayIcon1->Icon(), resourceName);
}

std::string FormFixture::Title() const { return form_->windowTitle().toStdString(); }

}  // namespace testsupport
