// Any bytes as sway's answer to a command: accepted, or refused with DesktopUnavailable (the
// message the window shows); never a crash or another exception.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wlroots/sway_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        platform::CheckCommandReply(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const platform::DesktopUnavailable&) {
    }
    return 0;
}
