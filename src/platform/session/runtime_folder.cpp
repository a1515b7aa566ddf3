/*
 * Picks the session's folder from the environment and, at each call, creates it and sets its
 * rights.
 */
#include "platform/session/runtime_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR counts as unset; the user id keeps users apart in the shared
    // temporary folder.
    const std::string folder =
        runtime && runtime[0] == '/'
            ? std::string(runtime) + "/kelvane"
            : std::filesystem::temp_directory_path().string() + "/kelvane-" + std::to_string(::getuid());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return folder;
}

}  // namespace platform
