#pragma once
// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp), removed with
// everything in it at the end, read-only folders that a test made included.
//
//   testsupport::TemporaryFolder folder;
//   WriteText(folder.File("a.ini"), "[A]\n");

#include <string>

namespace testsupport {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Empty when no folder could be made.
    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testsupport
