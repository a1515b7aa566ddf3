#include "platform/session/autostart.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fileio/atomic_write.h"
#include "platform/session/application_id.h"
#include "platform/session/config_home.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool IsUtf8(const std::string& text) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return decoded.toUtf8() == QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string AutostartEntryPath() { return UserConfigHome() + "/autostart/" + kApplicationId + ".desktop"; }

std::string DesktopEntryExec(const std::string& path) {
    if (path.empty()) throw AutostartError("プログラムのパスがわからないため、自動起動の設定に書けません");
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            throw AutostartError(
                "プログラムのパスに制御文字が含まれているため、自動起動の設定に書けません: " + path);
        }
    }
    // A % would be doubled by the rules, but GLib-based desktops then cannot load the entry and
    // would skip it without a word: refused, like the characters no entry can carry.
    if (path.find('%') != std::string::npos) {
        throw AutostartError("プログラムのパスに % が含まれているため、自動起動の設定に書けません: " + path);
    }
    if (!IsUtf8(path)) {
        throw AutostartError("プログラムのパスが UTF-8 ではないため、自動起動の設定に書けません: " + path);
    }
    // Inside double quotes the Exec rules escape " ` $ and \ with a backslash; the file then
    // escapes each of those backslashes once more, as every string value of a desktop entry does.
    std::string quoted = "\"";
    for (char c : path) {
        switch (c) {
            case '"':
            case '`':
            case '$':
                quoted += "\\\\";
                quoted += c;
                break;
            case '\\':
                quoted += "\\\\\\\\";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + '"';
}

void EnableAutostart(const std::string& executablePath) {
    const std::string entry = AutostartEntryPath();
    const std::string text = std::string("[Desktop Entry]\n") +
                             "Type=Application\n"
                             "Name=Kelvane\n"
                             "Name[ja]=Kelvane 壁紙を取り替える\n"
                             "Comment=Resident desktop-wallpaper changer\n"
                             "Comment[ja]=デスクトップの壁紙を取り替える常駐プログラム\n"
                             "Exec=" +
                             DesktopEntryExec(executablePath) + " --in-tray\n" + "Icon=" + kApplicationId +
                             "\n" + "Terminal=false\n";
    std::error_code error;
    fs::create_directories(fs::path(entry).parent_path(), error);
    if (error || fileio::ReplaceFileAtomically(entry, text) != fileio::WriteStatus::kOk) {
        throw AutostartError("自動起動の設定ファイルを書き込めません: " + entry);
    }
}

void DisableAutostart() {
    const std::string entry = AutostartEntryPath();
    std::error_code error;
    fs::remove(entry, error);
    if (error) {
        throw AutostartError("自動起動の設定ファイルを削除できません: " + entry + " (" + error.message() +
                             ")");
    }
}

}  // namespace platform
