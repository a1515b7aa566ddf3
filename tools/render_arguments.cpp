#include "render_arguments.h"

#include <charconv>

namespace tools {

const char kRenderUsage[] =
    "使い方:\n"
    "  kelvane-render wallpaper 入力 出力.bmp --screen 幅x高さ --mode M [--fit] [--gap-fill 背景.bmp]\n"
    "  kelvane-render preview 入力 出力.bmp --screen 幅x高さ --mode M [--fit] [--gap-fill 背景.bmp] "
    "--desktop RRGGBB\n"
    "  kelvane-render stretch 入力 出力.bmp 幅 高さ\n"
    "  kelvane-render --help | --version\n"
    "\n"
    "Kelvane と同じ手順で、画像から壁紙 (wallpaper) とプレビュー (preview) を作るか、画像を滑らかに\n"
    "拡大・縮小 (stretch) して、24 ビットの BMP に書き出します。読み込める形式: BMP、JPEG、PNG、WebP、\n"
    "GIF、TIFF、HEIF/HEIC、AVIF、JPEG XL (形式はファイルの先頭のバイトで判断します)。\n"
    "  --mode      表示: 0 中央に表示、1 並べて表示、2 拡大して表示、-1 なし\n"
    "  --fit       画像サイズ補正 (画面に合わせる)\n"
    "  --gap-fill  隙間を埋める背景 (中央に表示のときだけ)\n"
    "  --desktop   プレビューのデスクトップの色\n";

namespace {

// Screens and stretch targets beyond this are refused: every geometry value stays far inside int.
constexpr int kMostPixelsPerSide = 1 << 16;

int Number(const std::string& text, int lowest, int highest, const std::string& what) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < lowest || value > highest) {
        throw UsageError(what + " の値「" + text + "」が不正です（" + std::to_string(lowest) + " から " +
                         std::to_string(highest) + " まで）");
    }
    return value;
}

imaging::Size ScreenSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw UsageError("--screen の値「" + text + "」が不正です（例: 1920x1080）");
    }
    return imaging::Size{Number(text.substr(0, x), 1, kMostPixelsPerSide, "--screen の幅"),
                         Number(text.substr(x + 1), 1, kMostPixelsPerSide, "--screen の高さ")};
}

imaging::Rgb Colour(const std::string& text) {
    auto hex = [&](std::size_t at) {
        int value = 0;
        const auto [stop, error] = std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
        if (error != std::errc{} || stop != text.data() + at + 2) {
            throw UsageError("--desktop の値「" + text + "」が不正です（例: 3A6EA5）");
        }
        return static_cast<std::uint8_t>(value);
    };
    if (text.size() != 6) {
        throw UsageError("--desktop の値「" + text + "」が不正です（例: 3A6EA5）");
    }
    return imaging::Rgb{hex(0), hex(2), hex(4)};
}

}  // namespace

RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        throw UsageError("使い方: kelvane-render wallpaper|preview|stretch 入力 出力.bmp …");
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
        throw UsageError("不明なコマンド「" + command + "」です（wallpaper、preview、stretch のどれか）");
    }

    std::vector<std::string> positional;
    bool sawScreen = false;
    bool sawMode = false;
    bool sawDesktop = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesOptions = parsed.command != Command::Stretch;
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(argument + " の値がありません");
            }
            return arguments[++i];
        };
        if (takesOptions && argument == "--screen") {
            parsed.screen = ScreenSize(value());
            sawScreen = true;
        } else if (takesOptions && argument == "--mode") {
            parsed.mode = static_cast<imaging::DisplayMode>(Number(value(), -1, 2, "--mode"));
            sawMode = true;
        } else if (takesOptions && argument == "--fit") {
            parsed.fit = true;
        } else if (takesOptions && argument == "--gap-fill") {
            parsed.gapFill = value();
        } else if (parsed.command == Command::Preview && argument == "--desktop") {
            parsed.desktop = Colour(value());
            sawDesktop = true;
        } else if (argument.starts_with("--")) {
            throw UsageError("不明なオプション「" + argument + "」です");
        } else {
            positional.push_back(argument);
        }
    }

    const std::size_t expected = parsed.command == Command::Stretch ? 4 : 2;
    if (positional.size() != expected) {
        throw UsageError(command + " には引数が " + std::to_string(expected) + " 個必要です（" +
                         std::to_string(positional.size()) + " 個あります）");
    }
    parsed.input = positional[0];
    parsed.output = positional[1];
    if (parsed.command == Command::Stretch) {
        parsed.stretch = imaging::Size{Number(positional[2], 1, kMostPixelsPerSide, "幅"),
                                       Number(positional[3], 1, kMostPixelsPerSide, "高さ")};
        return parsed;
    }
    if (!sawScreen || !sawMode) {
        throw UsageError(command + " には --screen と --mode が必要です");
    }
    if (parsed.command == Command::Preview && !sawDesktop) {
        throw UsageError("preview には --desktop が必要です");
    }
    return parsed;
}

}  // namespace tools
