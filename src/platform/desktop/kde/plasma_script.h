#pragma once
// The scripts Kelvane hands to the shell's evaluateScript. Outside text (a file's URL) reaches a
// script only as a string literal in which every character but a few plain ones is a \u escape,
// so no file name can end the literal or change what the script does.

#include <string>

namespace platform {

// A JavaScript string literal (with its quotes) holding exactly this UTF-8 text.
std::string JavaScriptString(const std::string& text);

// Every desktop shows this picture URL with the image plugin in that FillMode.
std::string ShowPictureScript(const std::string& url, int fillMode);
// Every desktop shows its plain colour (the colour plugin): the desktop without a picture.
std::string ShowNoPictureScript();

}  // namespace platform
