/*
 * Turns the command line of kelvane-render into a RenderArguments, or throws a UsageError whose
 * text is already translated. ParseRenderArguments takes the command from the first argument,
 * sorts the rest into options and positional arguments, and only then checks that nothing required
 * is missing. Number, ScreenSize and Colour convert single values. Errors all leave through
 * Refuse, which never returns, so the code after a failed check can rely on what was checked.
 */
#include "render_arguments.h"

#include <QCoreApplication>
#include <charconv>

namespace tools {

std::string RenderUsage() {
    // With no translator installed translate() returns its source text, so the Japanese usage
    // needs no application object.
    return QCoreApplication::translate(
               "KelvaneRender",
               "使い方:\n"
               "  kelvane-render wallpaper 入力 出力.bmp --screen 幅x高さ --mode M [--fit] [--gap-fill "
               "背景.bmp]\n"
               "  kelvane-render preview 入力 出力.bmp --screen 幅x高さ --mode M [--fit] [--gap-fill "
               "背景.bmp] "
               "--desktop RRGGBB\n"
               "  kelvane-render stretch 入力 出力.bmp 幅 高さ\n"
               "  kelvane-render --help | --version\n"
               "\n"
               "Kelvane と同じ手順で、画像から壁紙 (wallpaper) とプレビュー (preview) "
               "を作るか、画像を滑らかに\n"
               "拡大・縮小 (stretch) して、24 ビットの BMP に書き出します。読み込める形式: "
               "BMP、JPEG、PNG、WebP、\n"
               "GIF、TIFF、HEIF/HEIC、AVIF、JPEG XL (形式はファイルの先頭のバイトで判断します)。\n"
               "  --mode      表示: 0 中央に表示、1 並べて表示、2 拡大して表示、-1 なし\n"
               "  --fit       画像サイズ補正 (画面に合わせる)\n"
               "  --gap-fill  隙間を埋める背景 (中央に表示のときだけ)\n"
               "  --desktop   プレビューのデスクトップの色\n")
        .toStdString();
}

namespace {

// Screens and stretch targets beyond this are refused: every geometry value stays far inside int.
constexpr int kMostPixelsPerSide = 1 << 16;

// Refuses the command line with `pattern`, translated, its %1 ... %9 replaced by `parts` in one
// pass: a part is put in byte for byte (an argument need not be UTF-8) and a part holding "%2"
// stays as it is.
[[noreturn]] void Refuse(const QString& pattern, const std::vector<std::string>& parts = {}) {
    const std::string text = pattern.toStdString();
    std::string message;
    // Going byte by byte works on UTF-8, where the byte '%' never occurs inside a longer
    // character. With the parts "stretch", "4" and "3", "%1 ... %2 ... %3" becomes "stretch ... 4
    // ... 3"; a placeholder without a part stays as written.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < parts.size()) {
            message += parts[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            message += text[i];
        }
    }
    throw UsageError(message);
}

// Reads a whole decimal number from lowest to highest, both included; `what` names the value in
// the error message. from_chars skips no spaces and takes no "+", and a number too large for int
// comes back as an error.
int Number(const std::string& text, int lowest, int highest, const QString& what) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // `stop != end` refuses trailing text: "12px" parses as 12 but stops at the "p".
    if (text.empty() || error != std::errc{} || stop != end || value < lowest || value > highest) {
        Refuse(QCoreApplication::translate("KelvaneRender", "%1 の値「%2」が不正です（%3 から %4 まで）"),
               {what.toStdString(), text, std::to_string(lowest), std::to_string(highest)});
    }
    return value;
}

imaging::Size ScreenSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        Refuse(QCoreApplication::translate("KelvaneRender", "--screen の値「%1」が不正です（例: 1920x1080）"),
               {text});
    }
    // Splits at the first "x": "1920x1080" gives 1920 and 1080, while "1920x1080x24" leaves
    // "1080x24" as the height, which Number refuses. A missing side is an empty text and is
    // refused too.
    return imaging::Size{Number(text.substr(0, x), 1, kMostPixelsPerSide,
                                QCoreApplication::translate("KelvaneRender", "--screen の幅")),
                         Number(text.substr(x + 1), 1, kMostPixelsPerSide,
                                QCoreApplication::translate("KelvaneRender", "--screen の高さ"))};
}

imaging::Rgb Colour(const std::string& text) {
    const auto refuse = [&] {
        Refuse(QCoreApplication::translate("KelvaneRender", "--desktop の値「%1」が不正です（例: 3A6EA5）"),
               {text});
    };
    auto hex = [&](std::size_t at) {
        int value = 0;
        const auto [stop, error] = std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
        if (error != std::errc{} || stop != text.data() + at + 2) refuse();
        return static_cast<std::uint8_t>(value);
    };
    // Has to come before the hex() calls, which read up to offset 6 without looking at the length.
    // "#3A6EA5" has seven characters and is refused here; "3A6EA5" gives 58, 110, 165.
    if (text.size() != 6) refuse();
    return imaging::Rgb{hex(0), hex(2), hex(4)};
}

}  // namespace

RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        Refuse(QCoreApplication::translate(
            "KelvaneRender", "使い方: kelvane-render wallpaper|preview|stretch 入力 出力.bmp …"));
    }
    RenderArguments parsed;
    const std::string& command = arguments[0];
    if (command == "wallpaper") {
        parsed.command = Command::Wallpaper;
    } else if (command == "preview") {
        parsed.command = Command::Preview;
    } else if (command == "stretch") {
        parsed.command = Command::Stretch;
    } else {
        Refuse(QCoreApplication::translate(
                   "KelvaneRender", "不明なコマンド「%1」です（wallpaper、preview、stretch のどれか）"),
               {command});
    }

    std::vector<std::string> positional;
    // These record that an option was given, whatever its value, for the checks after the loop. An
    // option given twice keeps its last value.
    bool sawScreen = false;
    bool sawMode = false;
    bool sawDesktop = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesOptions = parsed.command != Command::Stretch;
        // Takes the next argument as the option's value and moves `i` past it, so the loop never
        // sees it as an argument of its own. That is how "--mode -1" works; it also means that
        // "--gap-fill --fit" takes "--fit" as the file name. `argument` still refers to the option
        // itself.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                Refuse(QCoreApplication::translate("KelvaneRender", "%1 の値がありません"), {argument});
            }
            return arguments[++i];
        };
        if (takesOptions && argument == "--screen") {
            parsed.screen = ScreenSize(value());
            sawScreen = true;
        } else if (takesOptions && argument == "--mode") {
            // The range check comes before the cast, so only -1, 0, 1 and 2 become a DisplayMode.
            parsed.mode = static_cast<imaging::DisplayMode>(Number(value(), -1, 2, QStringLiteral("--mode")));
            sawMode = true;
        } else if (takesOptions && argument == "--fit") {
            parsed.fit = true;
        } else if (takesOptions && argument == "--gap-fill") {
            // Accepted with any mode here; Run() uses it only in centre mode.
            parsed.gapFill = value();
        } else if (parsed.command == Command::Preview && argument == "--desktop") {
            parsed.desktop = Colour(value());
            sawDesktop = true;
        } else if (argument.starts_with("--")) {
            // Options of another command end here as well: --desktop with wallpaper, or --screen
            // with stretch.
            Refuse(QCoreApplication::translate("KelvaneRender", "不明なオプション「%1」です"), {argument});
        } else {
            // A single dash does not make an option: "stretch a.png b.bmp -5 10" has its four
            // positional arguments, and Number then refuses the -5. A file name that begins with
            // "--" needs a path in front, such as "./--a.bmp".
            positional.push_back(argument);
        }
    }

    // Input and output, and for stretch the width and height too. The indexing below depends on
    // this count.
    const std::size_t expected = parsed.command == Command::Stretch ? 4 : 2;
    if (positional.size() != expected) {
        Refuse(QCoreApplication::translate("KelvaneRender", "%1 には引数が %2 個必要です（%3 個あります）"),
               {command, std::to_string(expected), std::to_string(positional.size())});
    }
    parsed.input = positional[0];
    parsed.output = positional[1];
    if (parsed.command == Command::Stretch) {
        parsed.stretch = imaging::Size{
            Number(positional[2], 1, kMostPixelsPerSide, QCoreApplication::translate("KelvaneRender", "幅")),
            Number(positional[3], 1, kMostPixelsPerSide,
                   QCoreApplication::translate("KelvaneRender", "高さ"))};
        // Stretch takes no options, so the checks for required ones below do not concern it.
        return parsed;
    }
    if (!sawScreen || !sawMode) {
        Refuse(QCoreApplication::translate("KelvaneRender", "%1 には --screen と --mode が必要です"),
               {command});
    }
    // Only preview gets this far without a colour and is refused; for wallpaper the loop has
    // already turned --desktop away.
    if (parsed.command == Command::Preview && !sawDesktop) {
        Refuse(QCoreApplication::translate("KelvaneRender", "preview には --desktop が必要です"));
    }
    return parsed;
}

}  // namespace tools
