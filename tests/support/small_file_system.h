#pragma once
// A small file system of the test's own, to fill up: a tmpfs of a given size, mounted where only
// this test program sees it. The program enters a private mount namespace when it starts, before
// any thread runs (only then may it): as the superuser a mount namespace alone; otherwise a user
// namespace as well, which maps the user to itself and keeps of its capabilities only the one to
// mount, so that file permissions bind the test as they bind the user. A program that cannot do
// either (no user namespaces, a container without the right) gets no file system; WhyNot() says
// why, for the test's skip message.
//
//   testsupport::SmallFileSystem disk(1 << 20);
//   if (!disk.Ok()) GTEST_SKIP() << disk.WhyNot();
//   ... write into disk.Path() ...
//   disk.LeaveFree(16 << 10);   // a larger file fails part way with ENOSPC

#include <cstdint>
#include <string>

#include "support/temporary_folder.h"

namespace testsupport {

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uintmax_t bytes);
    ~SmallFileSystem();  // unmounts it, with everything on it
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }
    // Where it is mounted, with a trailing "/".
    const std::string& Path() const { return path_; }

    std::uintmax_t FreeBytes() const;
    // Fills it with a file of its own until no more than `bytes` are free (at most a page of 4 KB
    // less); false when that did not work.
    bool LeaveFree(std::uintmax_t bytes);
    // Removes that file again.
    void RemoveFiller();

private:
    TemporaryFolder mountPoint_;
    std::string path_;
    std::string whyNot_;
};

}  // namespace testsupport
