#pragma once
// The user's configuration folder: $XDG_CONFIG_HOME when it is absolute, else $HOME/.config, with
// the account's home from the password database when HOME is unset or empty (without a trailing
// slash). Kelvane's own files and the desktops' settings files lie below it.

#include <string>

namespace platform {

std::string UserConfigHome();

}  // namespace platform
