/*
 * Checks how environment variables become an ordered list of backend names, and how the name of a
 * desktop program becomes one backend name. The first test answers the code's questions from a map
 * instead of the process environment, so the session in which the tests run has no influence.
 * Order counts in the expected lists, as vectors compare element by element.
 */
#include "platform/desktop/desktop_detection.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Candidates = std::vector<std::string>;

// The rows fix the precedence: a non-empty KELVANE_DESKTOP ends the search, otherwise session
// names come first and x11 last. A backend reached by two ways is listed once: sway with SWAYSOCK
// set gives a single wlroots.
TEST(DesktopDetection, EnvironmentsToBackends) {
    struct Case {
        // A variable missing here is unset, while one with an empty value is set but empty; the
        // rows expect both to count as absent.
        std::map<std::string, std::string> environment;
        Candidates expected;
    };
    const Case cases[] = {
        // Chosen by hand: the only candidate, whatever the session says; the factory judges the name.
        {{{"KELVANE_DESKTOP", "XFCE"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"DISPLAY", ":0"}}, {"xfce"}},
        {{{"KELVANE_DESKTOP", "memory"}}, {"memory"}},
        {{{"KELVANE_DESKTOP", "windows"}, {"DISPLAY", ":0"}}, {"windows"}},
        {{{"KELVANE_DESKTOP", ""}, {"DISPLAY", ":0"}}, {"x11"}},
        // Every entry of the colon list, in its order, without regard to case.
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}}, {"kde", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {"kde", "wlroots"}},
        {{{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0"}}, {"xfce", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}, {"DISPLAY", ":0"}}, {"cinnamon", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "MATE"}, {"DISPLAY", ":0"}}, {"mate", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "LXQt"}, {"DISPLAY", ":0"}}, {"lxqt", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "LXDE"}, {"DISPLAY", ":0"}}, {"lxde", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "GNOME"}}, {"gnome"}},
        {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"DISPLAY", ":0"}}, {"gnome", "x11"}},
        {{{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}, {"gnome"}},
        {{{"XDG_CURRENT_DESKTOP", "Pantheon"}}, {"gnome"}},
        {{{"XDG_CURRENT_DESKTOP", "Unity:Unity7:ubuntu"}}, {"gnome"}},
        {{{"XDG_CURRENT_DESKTOP", "sway"}, {"SWAYSOCK", "/run/sway.sock"}}, {"wlroots"}},
        {{{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"WAYLAND_DISPLAY", "wayland-1"}}, {"wlroots"}},
        {{{"XDG_CURRENT_DESKTOP", "gnome"}, {"DISPLAY", ":1"}}, {"gnome", "x11"}},
        // Unknown desktops fall through to the compositor's sockets, then the X display.
        {{{"XDG_CURRENT_DESKTOP", "i3"}, {"DISPLAY", ":0"}}, {"x11"}},
        {{{"SWAYSOCK", "/run/sway.sock"}, {"DISPLAY", ":0"}}, {"wlroots", "x11"}},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {"wlroots"}},
        {{{"DISPLAY", ":0"}}, {"x11"}},
        {{{"XDG_CURRENT_DESKTOP", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The rows have no names, so a failure shows the environment itself, for example
        // "DISPLAY=:0 ".
        std::string described;
        for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
        SCOPED_TRACE(described);
        // Returns nullopt for an unset variable and "" for an empty one, so the tested code has to
        // deal with both.
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(platform::DesktopCandidates(lookup), c.expected);
    }
}

// The whole name decides, not its beginning: pcmanfm gives lxde, pcmanfm-qt gives lxqt, and
// pcmanfm-qt-x gives nothing.
TEST(DesktopDetection, DesktopProgramsToTheirBackends) {
    // The program that a desktop window's class names, in any case; nothing where no backend serves.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"xfdesktop", "xfce"},        {"plasmashell", "kde"}, {"pcmanfm-qt", "lxqt"},
        {"pcmanfm", "lxde"},          {"Pcmanfm", "lxde"},    {"caja", "mate"},
        {"nemo-desktop", "cinnamon"}, {"nautilus", "gnome"},  {"pcmanfm-qt-x", std::nullopt},
        {"rox-filer", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& [program, backend] : cases) {
        SCOPED_TRACE(program);
        // Two optionals are compared, so an empty string in place of nullopt would fail.
        EXPECT_EQ(platform::BackendForDesktopProgram(program), backend);
    }
}

}  // namespace
