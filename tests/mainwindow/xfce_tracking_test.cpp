// The title and the red warning on a real XFCE desktop: the window over the XFCE backend, with a
// real xfconfd on a private session bus; another process changes the wallpaper with xfconf-query.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <chrono>
#include <memory>

#include "form_fixture.h"
#include "platform/desktop/xfce/xfce_desktop.h"
#include "support/desktop_session.h"
#include "support/process_events.h"

namespace {

// Before the application connects to a session bus: the private one.
class XfconfSession : public testing::Environment {
public:
    void SetUp() override {
        session = std::make_unique<testsupport::DesktopSession>();
        testsupport::DesktopSession::Require(session->Ok(), "no display or bus");
    }
    void TearDown() override { session.reset(); }
    std::unique_ptr<testsupport::DesktopSession> session;
};

XfconfSession* const kSession =
    static_cast<XfconfSession*>(testing::AddGlobalTestEnvironment(new XfconfSession));

// The backend, made before the window's environment that refers to it (a base comes first).
struct XfceBackend {
    XfceBackend() {
        testsupport::TestApplication();
        xfce = std::make_unique<platform::XfceDesktop>(QStringList{"screen"});
    }
    std::unique_ptr<platform::XfceDesktop> xfce;
};

class XfceTrackingTest : private XfceBackend, public testsupport::FormFixture {
protected:
    XfceTrackingTest() : FormFixture(*xfce) {}

    bool TextIsRed() { return Form().LbNowTitle->palette().color(QPalette::WindowText) == QColor(Qt::red); }
};

using testsupport::ProcessEventsFor;
using testsupport::ProcessEventsUntil;

TEST_F(XfceTrackingTest, AnotherProgramsXfconfChangeTurnsTheTitleRed) {
    // A JPEG is converted into the program folder, whose files are the program's own; a plain BMP
    // would be handed over as it is, and then every later wallpaper counts as ours.
    const std::string picture = PictureFolder() + "ours.jpg";
    WriteJpeg(picture, 40, 30, {10, 20, 30});
    auto& form = CreateForm();
    form.SetWallPaper(picture);
    ProcessEventsFor(std::chrono::seconds(15));
    EXPECT_EQ(Title(), "現在の壁紙  " + ConvertedWallpaper());
    EXPECT_FALSE(TextIsRed()) << "the echoes of our own writes are no other program's change";

    ASSERT_EQ(kSession->session->Run(
                  "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorscreen/workspace0/last-image -s "
                  "/elsewhere/their.png"),
              0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return TextIsRed(); })) << Title();
    EXPECT_EQ(Title(), "/elsewhere/their.png現在の壁紙は他のソフトで変更されました。");
}

}  // namespace
