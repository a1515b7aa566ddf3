#include "platform/session/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLockFile>
#include <cstdlib>

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The display this process shows itself on; a lock per display lets one user run an instance on
// each of several displays.
std::string DisplayName() {
    std::string display = Environment("DISPLAY");
    if (display.empty()) display = Environment("WAYLAND_DISPLAY");
    if (display.empty()) display = "none";
    for (char& c : display) {
        if (c == '/') c = '_';
    }
    return display;
}

std::string RuntimeFolder() {
    std::string folder = Environment("XDG_RUNTIME_DIR");
    if (folder.empty() || ::access(folder.c_str(), W_OK) != 0) folder = QDir::tempPath().toStdString();
    return folder;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& key, const std::string& lockFolder) {
    std::string folder = lockFolder.empty() ? RuntimeFolder() : lockFolder;
    const std::string name = folder + "/" + key + "-" + std::to_string(::getuid()) + "-" + DisplayName();
    socketPath_ = name + ".socket";
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(name + ".lock"));
    // Only a lock whose process has died is stale; a lock's age says nothing, an instance may run
    // for weeks.
    lock_->setStaleLockTime(0);
    // Only a lock held by another instance ends this one; a lock that cannot be made at all (a
    // folder we may not write) must not keep the program from running.
    first_ = lock_->tryLock(0) || lock_->error() != QLockFile::LockFailedError;
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::IsFirst() const { return first_; }

}  // namespace platform
