#pragma once
// While a FilePermissionsBind lives, the permissions of files and folders bind the calling thread
// even when the tests run as the superuser: it drops the capabilities that override them from the
// thread's effective set, and puts them back at the end. A folder made unreadable with
// std::filesystem::permissions then fails to list, as it does for every ordinary user.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platformtest {

class FilePermissionsBind {
public:
    FilePermissionsBind() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ok_ = ::syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ok_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FilePermissionsBind() {
        if (ok_) ::syscall(SYS_capset, &header_, saved_);
    }
    FilePermissionsBind(const FilePermissionsBind&) = delete;
    FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

    // False when the capabilities could not be dropped (permissions may not bind then).
    bool Ok() const { return ok_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

}  // namespace platformtest
