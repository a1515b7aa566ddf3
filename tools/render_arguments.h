#pragma once
// The command line of kelvane-render:
//   kelvane-render wallpaper IN OUT.bmp --screen WxH --mode M [--fit] [--gap-fill BACK.bmp]
//   kelvane-render preview IN OUT.bmp --screen WxH --mode M [--fit] [--gap-fill BACK.bmp] --desktop RRGGBB
//   kelvane-render stretch IN OUT.bmp W H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace tools {

enum class Command { Wallpaper, Preview, Stretch };

struct RenderArguments {
    Command command = Command::Wallpaper;
    std::string input;
    std::string output;
    imaging::Size screen;  // wallpaper, preview
    imaging::DisplayMode mode = imaging::DisplayMode::Centre;
    bool fit = false;                    // image-size correction
    std::optional<std::string> gapFill;  // the background file, when given
    imaging::Rgb desktop;                // preview
    imaging::Size stretch;               // stretch
};

// A bad command line; the message is one line, in the user's language.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments);

// The usage text that --help prints, in the user's language.
std::string RenderUsage();

}  // namespace tools
