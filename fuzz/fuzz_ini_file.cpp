// Any text as the settings file: reads give a value or the default, never a crash; writes keep
// their rules; every value, taken as a path, is stored in a form that reads back to its bytes. The input is
// the file's text, then (after a zero byte) writes separated by 0x01, each "section 0x02 key 0x02 value". The
// same writes go through IniFile one by one and through one IniFileEdit; both must leave the same bytes, and
// a write of plain names and a value without blanks at its ends must read back as written.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/session/ini_file.h"
#include "platform/session/profile_path.h"

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp ? tmp : "/tmp") + "/";
    }();
    return folder;
}

std::string File(const char* name) {
    return Folder() + "kelvane-fuzz-" + std::to_string(getpid()) + "-" + name;
}

void WriteText(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

bool PlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool PlainValue(std::string_view value) {
    for (char c : value)
        if (c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x80) return false;
    return value.empty() ||
           (value.front() != ' ' && value.front() != '\t' && value.back() != ' ' && value.back() != '\t');
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\0');
    const std::string_view text = input.substr(0, end);
    const std::string_view writes =
        end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    const std::string oneByOne = File("one.ini");
    const std::string atOnce = File("all.ini");
    WriteText(oneByOne, text);
    WriteText(atOnce, text);

    platform::IniFile ini(oneByOne);
    for (const char* section : {"Form", "Option", "File"})
        for (const char* key : {"Left", "Minute", "Auto", "Count", "0", "FName"}) {
            const std::string value = ini.ReadString(section, key, "<default>");
            if (value.find('\n') != std::string::npos) __builtin_trap();
            (void)platform::PathFromProfileValue(value);
            (void)ini.ReadInteger(section, key, -1);
        }

    platform::IniFileEdit edit(atOnce);
    std::map<std::pair<std::string, std::string>, std::string> expected;
    int count = 0;
    for (std::string_view write : Split(writes, '\x01')) {
        if (writes.empty() || ++count > 8) break;
        const std::vector<std::string_view> parts = Split(write, '\x02');
        if (parts.size() != 3) continue;
        const std::string section(parts[0]);
        const std::string key(parts[1]);
        const std::string value(parts[2]);
        const std::string stored = platform::PathToProfileValue(value);
        if (value.find('\0') == std::string::npos && (platform::PathFromProfileValue(stored) != value ||
                                                      stored.find_first_of("\r\n") != std::string::npos))
            __builtin_trap();
        bool refusedOne = false;
        bool refusedAll = false;
        try {
            ini.WriteString(section, key, value);
        } catch (const platform::IniWriteError&) {
            refusedOne = true;
        }
        try {
            edit.WriteString(section, key, value);
        } catch (const platform::IniWriteError&) {
            refusedAll = true;
        }
        if (refusedOne != refusedAll) __builtin_trap();
        if (refusedOne || !PlainName(section) || !PlainName(key)) continue;
        if (PlainValue(value)) {
            expected[{Lower(section), Lower(key)}] = value;
        } else {
            expected.erase({Lower(section), Lower(key)});  // read back trimmed or cut: not compared
        }
    }
    edit.Save();
    const std::string saved = ReadText(atOnce);
    if (saved != ReadText(oneByOne)) __builtin_trap();
    const platform::IniFile reread(atOnce);
    for (const auto& [name, value] : expected)
        if (reread.ReadString(name.first, name.second, "<default>") != value) __builtin_trap();
    return 0;
}
