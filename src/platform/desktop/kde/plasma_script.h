#pragma once
// The scripts Kelvane hands to the shell's evaluateScript. Outside text (a file's URL) reaches a
// script only as a string literal in which every character but a few plain ones is a \u escape,
// so no file name can end the literal or change what the script does.

#include <string>
#include <vector>

#include "imaging/geometry/screen_geometry.h"

namespace platform {

// A JavaScript string literal (with its quotes) holding exactly this UTF-8 text.
std::string JavaScriptString(const std::string& text);

// Every desktop shows this picture URL with the image plugin in that FillMode.
std::string ShowPictureScript(const std::string& url, int fillMode);
// One monitor's picture URL, for the desktop whose screen has exactly this geometry.
struct ScreenPicture {
    imaging::Rect geometry;
    std::string url;
};
// Each desktop whose screen's geometry is one of `pictures`' shows that picture with the image
// plugin in that FillMode; desktops of no screen (screen -1, their monitor gone) are left alone.
// The script prints the indexes of the pictures it placed, separated by commas.
std::string ShowScreenPicturesScript(const std::vector<ScreenPicture>& pictures, int fillMode);
// Every desktop shows its plain colour (the colour plugin): the desktop without a picture.
std::string ShowNoPictureScript();

}  // namespace platform
