#pragma once
// The swaybg process that shows Kelvane's wallpaper on a wlroots compositor other than sway. It is
// ours: started for each picture, and the one before it ends only once the new one runs, so the
// screen never shows the bare compositor in between. It outlives the program (the wallpaper stays
// when Kelvane ends); its process id is kept in the runtime folder so that the next start finds it.

#include <sys/types.h>

#include <string>
#include <vector>

#include "imaging/bitmap.h"

namespace platform {

class SwaybgProcess {
public:
    // folder: where swaybg.pid and swaybg.log live.
    explicit SwaybgProcess(std::string folder);

    // True when swaybg is on the PATH.
    static bool Installed();

    // One output's picture; output "*" is every output.
    struct OutputPicture {
        std::string output;
        std::string picture;
    };

    // Starts swaybg on every output with `picture` in `mode` (swaybg's own mode name) on `colour`.
    // Throws DesktopUnavailable with swaybg's own words when it gives up at once; the previous
    // process then keeps showing its picture.
    void Show(const std::string& picture, const std::string& mode, imaging::Rgb colour);
    // The same with a picture for each named output, all in one process.
    void Show(const std::vector<OutputPicture>& pictures, const std::string& mode, imaging::Rgb colour);
    // Ends our swaybg: the compositor shows its own background again.
    void Stop();
    // True while our swaybg runs.
    bool Running() const;

private:
    pid_t RecordedPid() const;
    std::string PidFile() const { return folder_ + "/swaybg.pid"; }
    std::string LogFile() const { return folder_ + "/swaybg.log"; }

    std::string folder_;
};

// "#RRGGBB".
std::string HexColour(imaging::Rgb colour);

}  // namespace platform
