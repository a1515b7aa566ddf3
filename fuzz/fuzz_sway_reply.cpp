// Any bytes as sway's answer to a command: accepted, or refused with DesktopUnavailable (the
// message the window shows); as its list of outputs: the outputs it names, or none; never a crash
// or another exception.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wlroots/sway_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    try {
        platform::CheckCommandReply(reply);
    } catch (const platform::DesktopUnavailable&) {
    }
    static_cast<void>(platform::ParseOutputs(reply));
    return 0;
}
