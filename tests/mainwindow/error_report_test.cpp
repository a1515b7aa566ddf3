// The application's error report: the full-stop rule, the title, and the guard around handlers.

#include "mainwindow/error_report.h"

#include <stdexcept>

#include "form_fixture.h"

namespace {

using mainwindow::ApplicationTitle;
using mainwindow::WithFullStop;

// Compares bytes, not characters: "!" (0x21) and the space (0x20) sort below "." (0x2E), so those
// messages stay as they are. An empty message has no last byte and stays empty.
TEST(ErrorReport, AFullStopIsAddedUnlessTheLastByteSortsAtOrBelowIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"abc", "abc."},
        {"abc.", "abc."},
        {"abc!", "abc!"},
        {"a-", "a-"},   // 0x2D sorts below "."
        {"a/", "a/."},  // 0x2F sorts above it
        {"a ", "a "},
        {"読めません。", "読めません。."},  // the last byte of "。" is 0x82
        {"ファイル", "ファイル."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(WithFullStop(c.message), c.shown);
    }
}

// What is left after the cut gets a capital first letter and small letters after it, so
// "KELVANE.EXE" gives "Kelvane". A leading full stop cuts at position 0 and leaves nothing.
TEST(ErrorReport, TheTitleIsTheExecutableNameCutAtItsFirstFullStop) {
    const struct {
        const char* executable;
        const char* title;
    } cases[] = {
        {"kelvane", "Kelvane"},
        {"KELVANE.EXE", "Kelvane"},
        {"wallpman.exe.bak", "Wallpman"},
        {".hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(ApplicationTitle(c.executable), c.title);
    }
}

class GuardedTest : public testsupport::FormFixture {};

TEST_F(GuardedTest, AnEscapingErrorIsShownAndTheProgramGoesOn) {
    auto& form = CreateForm();
    form.Guarded([] { throw std::runtime_error("画像を読み込めません"); });
    // An int has no what(), so a guard that caught only std::exception would let this one escape
    // and end the test here.
    form.Guarded([] { throw 42; });
    bool ranAfterwards = false;
    form.Guarded([&] { ranAfterwards = true; });

    // Stops the test before the indexing below can run past the end; the third call throws nothing
    // and adds no message.
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.messages[0].caption, "Kelvane");
    // The full stop is added because "ん" ends in byte 0x93, above 0x2E.
    EXPECT_EQ(messages.messages[0].text, "画像を読み込めません.");
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
    EXPECT_FALSE(messages.messages[1].text.empty());
    EXPECT_TRUE(ranAfterwards);
}

}  // namespace
