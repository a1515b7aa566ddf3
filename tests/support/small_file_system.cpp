#include "support/small_file_system.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testsupport {

namespace {

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Keeps CAP_SYS_ADMIN alone among the effective capabilities (a new user namespace gives its
// creator all of them, among them the ones that pass over file permissions).
bool KeepOnlyTheRightToMount() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective = 1u << CAP_SYS_ADMIN;
    data[1].effective = 0;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Called once, before main(): "" when the program is in a mount namespace of its own whose
// mounts reach nobody else, else why not.
std::string EnterPrivateMountNamespace() {
    const uid_t user = ::getuid();
    const gid_t group = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string asIs = ErrnoText("unshare(CLONE_NEWNS)");
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return asIs + "; " + ErrnoText("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1"))
            return ErrnoText("mapping the user into the new user namespace");
        if (!KeepOnlyTheRightToMount()) return ErrnoText("capset");
    }
    // Mounts made from here on stay in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return ErrnoText("making the mounts private");
    return {};
}

const std::string& NamespaceFailure() {
    static const std::string failure = EnterPrivateMountNamespace();
    return failure;
}

// Before main(), while the program has a single thread.
[[maybe_unused]] const bool kEntered = NamespaceFailure().empty();

}  // namespace

SmallFileSystem::SmallFileSystem(std::uintmax_t bytes) {
    if (!NamespaceFailure().empty()) {
        whyNot_ = "no private mount namespace for a small tmpfs (" + NamespaceFailure() + ")";
        return;
    }
    if (!mountPoint_.Ok()) {
        whyNot_ = "no temporary folder to mount a small tmpfs on";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("kelvane-small-fs", mountPoint_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.c_str()) != 0) {
        whyNot_ = ErrnoText("mounting a tmpfs");
        return;
    }
    path_ = mountPoint_.Path() + "/";
}

SmallFileSystem::~SmallFileSystem() {
    // The mount point itself goes with mountPoint_.
    if (Ok()) ::umount2(path_.c_str(), MNT_DETACH);
}

std::uintmax_t SmallFileSystem::FreeBytes() const {
    struct statvfs status {};
    if (!Ok() || ::statvfs(path_.c_str(), &status) != 0) return 0;
    return std::uintmax_t{status.f_bavail} * status.f_frsize;
}

bool SmallFileSystem::LeaveFree(std::uintmax_t bytes) {
    if (!Ok()) return false;
    const int fd = ::open((path_ + ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Whole pages, which tmpfs counts: each one written takes one from the free space.
    const std::vector<char> page(4096, 'x');
    while (FreeBytes() > bytes &&
           ::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    ::close(fd);
    return FreeBytes() <= bytes;
}

void SmallFileSystem::RemoveFiller() {
    if (Ok()) ::unlink((path_ + ".filler").c_str());
}

}  // namespace testsupport
