/*
 * Checks the text that goes to Plasma and the text that comes from it, without a running desktop.
 * File names full of quotes, line breaks and script code are turned into string literals, which
 * two helpers check for harmless characters and decode again to compare with the original. In the
 * other direction, samples of Plasma's settings text are parsed to find the containment whose
 * wallpaper is shown, along with its plugin, image, fill mode and colour.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cctype>

#include "platform/desktop/kde/plasma_config.h"
#include "platform/desktop/kde/plasma_script.h"

namespace {

// A double-quoted literal of only [A-Za-z0-9/._:%-] and \uXXXX escapes (lower-case hex). Written
// out by hand: std::regex trips -Wmaybe-uninitialized in the sanitizer build.
bool IsInertLiteral(const std::string& literal) {
    // The size check comes first: a single quote mark would otherwise count as both the opening
    // and the closing one.
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
    const auto plain = [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == ':' || c == '%' || c == '-';
    };
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const auto c = static_cast<unsigned char>(literal[i]);
        // Bytes of raw UTF-8 are refused; such characters have to arrive as escapes.
        if (c >= 0x80) return false;
        if (plain(c)) continue;
        // An escape takes six characters, i to i + 5, and the closing quote must still follow. In
        // a literal holding just one escape the size is 8 and i is 1, so 7 > 7 is false and it
        // fits exactly.
        if (c != '\\' || i + 6 > literal.size() - 1 || literal[i + 1] != 'u') return false;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(literal[k])) ||
                std::isupper(static_cast<unsigned char>(literal[k])))
                return false;
        }
        // Together with the loop's own step this passes all six characters.
        i += 5;
    }
    return true;
}

// Undoes the literal's \u escapes: what the script engine will hold.
std::string Decoded(const std::string& literal) {
    QString text;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == '\\') {
            // Each escape is one UTF-16 unit. The emoji needs two, a surrogate pair, which becomes
            // one character again in toStdString().
            text += QChar(static_cast<char16_t>(std::stoi(literal.substr(i + 2, 4), nullptr, 16)));
            i += 5;
        } else {
            text += QChar(literal[i]);
        }
    }
    return text.toStdString();
}

TEST(PlasmaScript, AFileNameReachesTheScriptOnlyAsAnInertLiteral) {
    const std::string hostile[] = {
        "file:///tmp/it's.bmp",
        "file:///tmp/\"; desktops()[0].wallpaperPlugin = \"x\"; \".bmp",
        "file:///tmp/back\\slash\\u0027.bmp",
        "file:///tmp/new\nline\r.bmp",
        "file:///tmp/</script>${x}`t`.bmp",
        "file:///tmp/壁紙 😀.bmp",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        const std::string literal = platform::JavaScriptString(text);
        EXPECT_TRUE(IsInertLiteral(literal)) << literal;
        EXPECT_EQ(Decoded(literal), text);
        const std::string script = platform::ShowPictureScript(text, 6);
        // The whole script is free of apostrophes, even for the name that contains one.
        EXPECT_EQ(script.find('\''), std::string::npos);
        EXPECT_NE(script.find("var image = " + literal + ";\n"), std::string::npos);
    }
}

TEST(PlasmaConfig, TheDesktopOfTheFirstScreenAndItsImage) {
    const std::string file = R"([ActionPlugins][0]
RightButton;NoModifier=org.kde.contextmenu

[Containments][2]
formfactor=2
location=4
plugin=org.kde.panel

[Containments][7]
activityId=a
lastScreen=1
plugin=org.kde.plasma.folder
wallpaperplugin=org.kde.image

[Containments][7][Wallpaper][org.kde.image][General]
Image=file:///second/screen.png

[Containments][12]
activityId=a
lastScreen=0
plugin=org.kde.plasma.folder
wallpaperplugin=org.kde.image

[Containments][12][Wallpaper][org.kde.image][General]
Color=16,32,48
FillMode=3
Image[$e]=file:///home/u/\sit's%20a\\b\xe5\xa3\x81.png
Image[de]=file:///not/this.png
)";
    // Containment 7 comes earlier in the text but was last on screen 1; number 12, on screen 0,
    // has to win. The panel has no wallpaper plugin.
    const std::optional<platform::PlasmaWallpaper> shown = platform::ShownPlasmaWallpaper(file);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->plugin, "org.kde.image");
    EXPECT_EQ(shown->image, "file:///home/u/ it's%20a\\b壁.png");
    EXPECT_EQ(shown->fillMode, 3);
    EXPECT_EQ(shown->colour, "16,32,48");

    // One containment with a wallpaper plugin is enough, even without a lastScreen. The missing
    // FillMode stays empty rather than becoming 0.
    const std::optional<platform::PlasmaWallpaper> colourOnly =
        platform::ShownPlasmaWallpaper("[Containments][1]\nwallpaperplugin=org.kde.color\n");
    ASSERT_TRUE(colourOnly);
    EXPECT_EQ(colourOnly->plugin, "org.kde.color");
    EXPECT_EQ(colourOnly->fillMode, std::nullopt);
    EXPECT_FALSE(platform::ShownPlasmaWallpaper("[Containments][2]\nplugin=org.kde.panel\n"));
    EXPECT_FALSE(platform::ShownPlasmaWallpaper(""));
    // A containment number past any integer is no containment (it once ended the program).
    const std::optional<platform::PlasmaWallpaper> past = platform::ShownPlasmaWallpaper(
        "[Containments][99999999999999999999999]\nwallpaperplugin=org.kde.color\n"
        "[Containments][3]\nwallpaperplugin=org.kde.image\n");
    ASSERT_TRUE(past);
    // The oversized number is passed over and reading goes on to containment 3.
    EXPECT_EQ(past->plugin, "org.kde.image");
}

}  // namespace
