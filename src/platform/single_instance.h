#pragma once
// One running instance per user and display: a lock file in the runtime folder, taken before the
// settings are read. A second start finds it held and ends silently.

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

private:
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
};

}  // namespace platform
