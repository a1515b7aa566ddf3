// Paths as settings-file values: every path reads back to its own bytes, and a path that was
// always stored as it is keeps being stored so.

#include "platform/session/profile_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProfilePath, EveryPathReadsBackToItsOwnBytes) {
    // A path is stored as it is unless it would not survive that: a line break, bytes that are not
    // UTF-8, a blank or tab at either end, or a start that looks like a stored URI. Blanks inside
    // a path stay. Once a path is escaped, its good characters are too, so 夏 beside a bad byte
    // becomes %E5%A4%8F.
    const struct {
        const char* name;
        std::string path;
        std::string stored;
    } cases[] = {
        {"plain", "/p/a.jpg", "/p/a.jpg"},
        {"Japanese", "/写真/夏 の 海.jpg", "/写真/夏 の 海.jpg"},
        {"backslashes and drive", "C:\\WINDOWS\\花見.bmp", "C:\\WINDOWS\\花見.bmp"},
        {"percent sign alone", "/p/100%.jpg", "/p/100%.jpg"},
        {"empty", "", ""},
        {"line break", "/p/a\nb.jpg", "file:///p/a%0Ab.jpg"},
        {"carriage return", "/p/a\rb.jpg", "file:///p/a%0Db.jpg"},
        {"Latin-1 bytes", "/p/\xE9t\xE9.jpg", "file:///p/%E9t%E9.jpg"},
        {"a cut character", "/p/\xE5\xA4.jpg", "file:///p/%E5%A4.jpg"},
        {"UTF-8 beside a bad byte", "/夏/\xFF.jpg", "file:///%E5%A4%8F/%FF.jpg"},
        {"blank at the end", "/p/a.jpg ", "file:///p/a.jpg%20"},
        {"tab at the start", "\t/p/a.jpg", "file://%09/p/a.jpg"},
        {"looks like a stored URI", "file:///p/a.jpg", "file://file%3A///p/a.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = platform::PathToProfileValue(c.path);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(platform::PathFromProfileValue(stored), c.path);
        // A raw line break would split the value over two lines of the settings file.
        EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(ProfilePath, AValueThatIsNoWellFormedUriIsTakenAsWritten) {
    // In turn: digits that are not hexadecimal, an escape cut short, a zero byte, and a scheme
    // without its two slashes.
    for (const char* value : {"file:///p/%GG.jpg", "file:///p/%4", "file:///p/%00.jpg", "file:/p/a.jpg"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(platform::PathFromProfileValue(value), value);
    }
}

}  // namespace
