#pragma once
// One running instance per user and display: a lock file in the runtime folder, taken before the
// settings are read. A second start finds it held; it can reach the first copy over the local
// socket beside the lock (see running_copy.h).

#include <memory>
#include <string>

class QLockFile;

namespace platform {

class SingleInstance {
public:
    // key names the instance (user and display are added); lockFolder "" means the runtime folder.
    explicit SingleInstance(const std::string& key, const std::string& lockFolder = "");
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock (it is the first instance).
    bool IsFirst() const;
    // The local socket of this user and display, beside the lock.
    const std::string& SocketPath() const { return socketPath_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
    std::string socketPath_;
};

}  // namespace platform
