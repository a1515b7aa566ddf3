/*
 * Carries one request and one reply over a Unix socket, with a fresh connection for each exchange.
 * Exchange frames the message, sends it, reads the fixed-size header and then as many payload
 * bytes as the header announces. Failures below it travel as false or an empty optional; the
 * public methods turn them into a plain false or a DesktopUnavailable.
 */
#include "platform/desktop/wlroots/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wlroots/sway_reply.h"

namespace platform {
namespace {

constexpr char kMagic[] = "i3-ipc";
// Leaves out the terminating NUL, which is not sent: 6 bytes of magic plus two 4-byte numbers make
// a header of 14.
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
constexpr std::size_t kHeaderSize = kMagicSize + 8;
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetOutputs = 3;
constexpr std::uint32_t kGetVersion = 7;
constexpr int kTimeoutMs = 5000;

std::string Frame(std::uint32_t type, const std::string& payload) {
    std::string frame(kMagic, kMagicSize);
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Both numbers are copied as they lie in memory, because the protocol uses the machine's own
    // byte order.
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    frame.append(reinterpret_cast<const char*>(&type), sizeof type);
    return frame + payload;
}

class Connection {
public:
    explicit Connection(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path needs room for its NUL: with Linux's 108-byte sun_path, 107 characters is the
        // longest accepted. Returning here leaves connected_ false, which makes Send and Receive
        // fail without touching the socket.
        if (fd_ < 0 || path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Send(const std::string& bytes) const {
        std::size_t sent = 0;
        while (connected_ && sent < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which would
            // by default end the program. A call may take only part of the bytes, hence the loop.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return connected_;
    }

    // Exactly `size` bytes, waiting at most a few seconds for each part; nothing when sway stops.
    std::optional<std::string> Receive(std::size_t size) const {
        std::string bytes;
        while (connected_ && bytes.size() < size) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, kTimeoutMs) <= 0) return std::nullopt;
            char buffer[4096];
            // Never asks for more than is still missing, so reading the 14 header bytes leaves the
            // payload in the socket for the next Receive.
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, size - bytes.size()), 0);
            if (n <= 0) return std::nullopt;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        // Needed for size 0, where the loop never runs: a connected socket gives an empty string,
        // an unconnected one gives nothing.
        if (!connected_) return std::nullopt;
        return bytes;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Sends one message and returns the payload of the reply; nothing when sway does not answer.
std::optional<std::string> Exchange(const std::string& socketPath, std::uint32_t type,
                                    const std::string& payload) {
    const Connection connection(socketPath);
    if (!connection.Send(Frame(type, payload))) return std::nullopt;
    const std::optional<std::string> header = connection.Receive(kHeaderSize);
    if (!header || header->compare(0, kMagicSize, kMagic) != 0) return std::nullopt;
    std::uint32_t length = 0;
    // The length sits at offset 6, unaligned for a 32-bit read, so it is copied out.
    std::memcpy(&length, header->data() + kMagicSize, sizeof length);
    return connection.Receive(length);
}

}  // namespace

SwayIpc::SwayIpc(std::string socketPath) : socketPath_(std::move(socketPath)) {}

bool SwayIpc::Reachable() const {
    // Any well-framed reply will do; its text is not looked at.
    return !socketPath_.empty() && Exchange(socketPath_, kGetVersion, "").has_value();
}

void SwayIpc::RunCommand(const std::string& command) const {
    const std::optional<std::string> reply = Exchange(socketPath_, kRunCommand, command);
    if (!reply) throw DesktopUnavailable("sway（" + socketPath_ + "）に接続できません");
    // Sway answered, but may still have refused the command; this throws in that case.
    CheckCommandReply(*reply);
}

std::string SwayIpc::Outputs() const {
    const std::optional<std::string> reply = Exchange(socketPath_, kGetOutputs, "");
    if (!reply) throw DesktopUnavailable("sway（" + socketPath_ + "）に接続できません");
    return *reply;
}

}  // namespace platform
