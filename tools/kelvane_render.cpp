// kelvane-render: renders wallpapers and previews as the program does, for benchmarks and checks
// from outside. Prints `written`, `direct` or `unchanged` (wallpaper), the size label (preview),
// nothing (stretch); a one-line error on stderr and exit code 1 on failure. --help prints the
// usage, --version the version. It speaks the language the program speaks for the locale.

#include <QCoreApplication>
#include <QLocale>
#include <csignal>
#include <iostream>
#include <optional>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/render/render.h"
#include "imaging/resample/smooth_stretch.h"
#include "language/language.h"
#include "language/outside_messages.h"
#include "render_arguments.h"

namespace {

int Run(const tools::RenderArguments& arguments) {
    using tools::Command;
    if (arguments.command == Command::Stretch) {
        imaging::Bitmap picture = imaging::LoadPicture(arguments.input);
        imaging::SmoothStretch(picture, arguments.stretch.width, arguments.stretch.height);
        imaging::WriteBmpFile(picture, arguments.output);
        return 0;
    }

    imaging::RenderSettings settings;
    settings.screen = arguments.screen;
    settings.mode = arguments.mode;
    settings.bmpSize = arguments.fit;
    // Gap fill can be switched on only in centre mode.
    settings.gapFill = arguments.gapFill.has_value() && arguments.mode == imaging::DisplayMode::Centre;
    imaging::Bitmap background;
    if (settings.gapFill) {
        background = imaging::ReadBmpFile(*arguments.gapFill);
        settings.background = &background;
    }
    settings.onEmptyTile = [] {
        std::cerr << imaging::kTileBitmapCaption << ": "
                  << language::OutsideMessage(imaging::kTileBitmapEmptyText).toStdString() << '\n';
    };

    if (arguments.command == Command::Wallpaper) {
        const imaging::WallpaperRender render =
            imaging::RenderWallpaper(arguments.input, arguments.output, settings);
        std::cout << (render.direct ? "direct" : render.written ? "written" : "unchanged") << '\n';
        return 0;
    }
    const imaging::PreviewRender render =
        imaging::RenderPreview(arguments.input, settings, arguments.desktop);
    imaging::WriteBmpFile(imaging::PreviewArea(render, arguments.desktop), arguments.output);
    std::cout << QCoreApplication::translate("KelvaneRender", "サイズ %1 × %2")
                     .arg(render.picture.width)
                     .arg(render.picture.height)
                     .toStdString()
              << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with an error we report, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);  // before Qt takes any of its own
    // Qt's translation needs the application object. In Japanese every text is its own source, so
    // the object (and its start-up work) is made for English only.
    const bool english =
        language::ChooseLanguage(QLocale::system().uiLanguages()) == language::Language::English;
    std::optional<QCoreApplication> application;
    std::optional<language::Translation> translation;
    if (english) {
        application.emplace(argc, argv);
        translation.emplace();
    }
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << tools::RenderUsage();
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "kelvane-render " << KELVANE_VERSION << '\n';
        return 0;
    }
    try {
        return Run(tools::ParseRenderArguments(arguments));
    } catch (const tools::UsageError& error) {  // in the user's language already
        std::cerr << "kelvane-render: " << error.what() << '\n';
    } catch (const std::exception& error) {  // ImagingError, no memory
        // Rebuilt in English as the program does; in Japanese the library's own message, byte for
        // byte (a file name that is not UTF-8 stays as it is).
        std::cerr << "kelvane-render: "
                  << (english ? language::ErrorMessage(error).toStdString() : error.what()) << '\n';
    }
    return 1;
}
