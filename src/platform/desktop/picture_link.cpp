/*
 * Gives pictures of any path a plain name by way of symbolic links, and finds the picture behind
 * such a link again. LinkTo makes a new link on each call, RemoveAllBut clears away the older
 * ones, and Resolve undoes LinkTo. Links are recognised by their folder and the common prefix.
 */
#include "platform/desktop/picture_link.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/desktop/desktop_service.h"
#include "platform/session/runtime_folder.h"

namespace platform {
namespace {

constexpr const char* kPrefix = "wallpaper-";

}  // namespace

// Compares bytes with ASCII ranges, independent of the locale: a space or any byte of a Japanese
// character makes the name not plain, as in "/p/a b.bmp".
bool IsPlainName(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
               c == '.' || c == '_' || c == '-';
    });
}

PictureLinks::PictureLinks(std::string folder)
    : folder_(folder.empty() ? RuntimeFolder() : std::move(folder)) {
    std::error_code error;
    // A failure is not reported here; it surfaces when LinkTo cannot create its link.
    std::filesystem::create_directories(folder_, error);
}

std::string PictureLinks::LinkTo(const std::string& picture) {
    // A relative target would be looked up from the link's folder, not from the working directory.
    const std::filesystem::path target = std::filesystem::absolute(picture);
    std::error_code error;
    // An earlier process with the same id may have left links: if wallpaper-4711-1.bmp exists, the
    // next round tries wallpaper-4711-2.bmp. Other errors end the loop by throwing.
    for (;;) {
        const std::string link =
            folder_ + "/" + kPrefix + std::to_string(::getpid()) + "-" + std::to_string(++counter_) + ".bmp";
        std::filesystem::create_symlink(target, link, error);
        if (!error) return link;
        if (error != std::errc::file_exists) {
            throw DesktopUnavailable("壁紙の受け渡し用リンク「" + link +
                                     "」を作れません: " + error.message());
        }
    }
}

void PictureLinks::RemoveAllBut(const std::string& keep) { RemoveAllBut(std::vector<std::string>{keep}); }

void PictureLinks::RemoveAllBut(const std::vector<std::string>& keep) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        const bool kept = std::find(keep.begin(), keep.end(), entry.path().string()) != keep.end();
        // Both prefix and link type are required, so other files in the folder stay, such as the
        // no-wallpaper.bmp of PcmanfmDesktop.
        if (name.rfind(kPrefix, 0) == 0 && !kept && entry.is_symlink(error))
            std::filesystem::remove(entry.path(), error);
    }
}

std::string PictureLinks::Resolve(const std::string& path) const {
    const std::filesystem::path link(path);
    if (link.parent_path() != folder_ || link.filename().string().rfind(kPrefix, 0) != 0) return path;
    std::error_code error;
    // Follows one step only, so a picture that is itself a link keeps its own name. If the link is
    // gone, the path comes back unchanged.
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? path : target.string();
}

}  // namespace platform
