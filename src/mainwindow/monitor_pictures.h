#pragma once
// Which pictures of the list the monitors show when each has a picture of its own. A pure function
// of the list's size, the selection, the monitors' orientations and two sources the caller gives:
// a picture's orientation (read only for the candidates looked at) and the random draw.

#include <functional>
#include <optional>
#include <vector>

namespace mainwindow {

struct MonitorPictureChoice {
    int count = 0;                  // entries in the picture list
    int selected = 0;               // the entry of the primary monitor; -1: its picture is not in the list
    bool randomOrder = false;       // the others drawn at random instead of following in the list
    bool portraitMatching = false;  // portrait pictures to portrait monitors
    std::vector<int> kept;          // entries that monitors not in this choice keep showing
};

// Is the picture of this entry taller than wide? Nothing when that cannot be told (unreadable).
using PortraitPicture = std::function<std::optional<bool>(int entry)>;
// Draws uniformly from 0 ... n-1.
using Draw = std::function<int(int n)>;

// One entry per monitor, in the order of `portraitMonitors` (the primary first): the primary
// monitor shows `selected`; each other monitor takes the next candidate not yet shown (nor kept), the
// candidates being the entries after the selection (wrapping; from the first without one) or, in
// random order, entries drawn one by one without repeats. Only when every entry is shown does the
// list go round again, from the entry given last. With portrait
// matching and monitors of both orientations, a monitor takes the first candidate of its own
// orientation, and the first candidate only when the list has none. An empty list gives nothing.
std::vector<int> ChooseMonitorPictures(const std::vector<bool>& portraitMonitors,
                                       const MonitorPictureChoice& choice,
                                       const PortraitPicture& portraitPicture, const Draw& draw);

}  // namespace mainwindow
