#pragma once
// Fresh, plain names for the pictures handed to a desktop: symbolic links of ours, named
// wallpaper-<pid>-<n>.bmp in Kelvane's runtime folder. sway's command parser expands $(...) and
// `...` in a background's file name even inside quotes, so no outside file name may reach it; and
// a desktop that keeps the picture of a name it has shown (pcmanfm-qt) sees the converted file,
// rewritten under one name at every apply, as new.

#include <string>
#include <vector>

namespace platform {

class PictureLinks {
public:
    // folder "" means Kelvane's runtime folder (see runtime_folder.h); created when missing.
    explicit PictureLinks(std::string folder = "");

    // A new link to `picture` (made absolute); throws DesktopUnavailable when it cannot be made.
    std::string LinkTo(const std::string& picture);
    // Removes every link of ours but `keep` ("" removes them all).
    void RemoveAllBut(const std::string& keep);
    // Removes every link of ours but those in `keep`.
    void RemoveAllBut(const std::vector<std::string>& keep);
    // The picture a link of ours names; any other path as it is.
    std::string Resolve(const std::string& path) const;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    unsigned counter_ = 0;
};

// True when every character of `text` is a letter, a digit or one of "/._-".
bool IsPlainName(const std::string& text);

}  // namespace platform
