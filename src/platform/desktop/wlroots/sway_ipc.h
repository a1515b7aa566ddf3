#pragma once
// Talking to sway over its IPC socket ($SWAYSOCK): the message "i3-ipc", a 32-bit length, a 32-bit
// type and the payload, answered in the same frame.

#include <string>

namespace platform {

class SwayIpc {
public:
    explicit SwayIpc(std::string socketPath);

    // True when sway answers on the socket.
    bool Reachable() const;

    // Runs one sway command (a RUN_COMMAND message); throws DesktopUnavailable with sway's own
    // words when it is refused or sway cannot be reached.
    void RunCommand(const std::string& command) const;

    // The answer to GET_OUTPUTS (a JSON list); throws DesktopUnavailable when sway cannot be reached.
    std::string Outputs() const;

private:
    std::string socketPath_;
};

}  // namespace platform
