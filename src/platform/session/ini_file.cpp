#include "platform/session/ini_file.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "fileio/atomic_write.h"
#include "fileio/read_file.h"
#include "platform/session/profile_integer.h"

namespace platform {
namespace {

constexpr std::size_t kMaxReadCharacters = 2047;

// One line of the file: its text without the line break, and the break itself ("\n", "\r\n" or
// "" for a last line without one).
struct Line {
    std::string_view text;
    std::string_view lineBreak;
};

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back({content.substr(start), {}});
            break;
        }
        std::size_t textEnd = end;
        if (textEnd > start && content[textEnd - 1] == '\r') --textEnd;
        lines.push_back({content.substr(start, textEnd - start), content.substr(textEnd, end + 1 - textEnd)});
        start = end + 1;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Section and key names match without regard to ASCII case; other bytes match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;        // section or key name, trimmed
    std::size_t valueOffset = 0;  // Entry: where the value starts in the line (after "=" and blanks)
};

ParsedLine Parse(std::string_view text) {
    std::string_view body = Trim(text);
    if (body.empty() || body.front() == ';') return {};
    if (body.front() == '[') {
        std::size_t close = body.find(']');
        if (close == std::string_view::npos) return {};
        return {LineKind::Section, Trim(body.substr(1, close - 1)), 0};
    }
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    std::size_t valueOffset = equals + 1;
    while (valueOffset < text.size() && IsBlank(text[valueOffset])) ++valueOffset;
    return {LineKind::Entry, Trim(text.substr(0, equals)), valueOffset};
}

// Where a section and one of its keys stand among the lines.
struct Location {
    std::optional<std::size_t> section;  // the section's header line
    std::optional<std::size_t> key;      // the key's line inside that section
    std::size_t lastEntry = 0;           // the section's last entry line (its header when it has none)
};

// The first section of that name counts; a key counts only inside it, and only its first line.
Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == LineKind::Section) {
            if (found.section) break;
            if (SameName(parsed.name, section)) found.section = found.lastEntry = i;
        } else if (parsed.kind == LineKind::Entry && found.section) {
            found.lastEntry = i;
            if (!found.key && SameName(parsed.name, key)) found.key = i;
        }
    }
    return found;
}

// The first line of a file may start with a UTF-8 byte-order mark; it stays in the file but is no
// part of the first line's text.
std::string_view WithoutByteOrderMark(std::string_view content) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (content.substr(0, kMark.size()) == kMark) content.remove_prefix(kMark.size());
    return content;
}

// At most `limit` characters of UTF-8 text; a character is never cut in half.
std::string_view FirstCharacters(std::string_view text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == limit) return text.substr(0, i);
    }
    return text;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string FullPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// The file's text with one value written by the profile rules.
std::string WithValue(const std::string& content, const std::string& section, const std::string& key,
                      const std::string& value) {
    std::string_view body = WithoutByteOrderMark(content);
    const std::size_t bodyOffset = content.size() - body.size();
    std::vector<Line> lines = SplitLines(body);
    auto offsetOf = [&](std::string_view part) {
        return bodyOffset + static_cast<std::size_t>(part.data() - body.data());
    };
    // New lines take the break the file already uses.
    std::string lineBreak = "\n";
    for (const Line& line : lines) {
        if (!line.lineBreak.empty()) {
            lineBreak = line.lineBreak;
            break;
        }
    }

    Location found = Find(lines, section, key);
    if (found.key) {
        const Line& line = lines[*found.key];
        std::size_t valueStart = offsetOf(line.text) + Parse(line.text).valueOffset;
        std::size_t valueEnd = offsetOf(line.text) + line.text.size();
        return content.substr(0, valueStart) + value + content.substr(valueEnd);
    }
    if (found.section) {
        const Line& line = lines[found.lastEntry];
        std::size_t insertAt = offsetOf(line.text) + line.text.size() + line.lineBreak.size();
        std::string before = content.substr(0, insertAt);
        if (line.lineBreak.empty()) before += lineBreak;
        return before + key + "=" + value + lineBreak + content.substr(insertAt);
    }
    std::string updated = content;
    if (!body.empty()) {
        if (lines.back().lineBreak.empty()) updated += lineBreak;
        if (!Trim(lines.back().text).empty()) updated += lineBreak;
    }
    return updated + "[" + section + "]" + lineBreak + key + "=" + value + lineBreak;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    std::string content;
    if (fileio::ReadWholeFile(path_, content) != fileio::ReadStatus::kOk) return defaultValue;
    std::vector<Line> lines = SplitLines(WithoutByteOrderMark(content));
    Location found = Find(lines, section, key);
    if (!found.key) return defaultValue;
    std::string_view text = lines[*found.key].text;
    std::string_view value = Trim(text.substr(Parse(text).valueOffset));
    return std::string(FirstCharacters(value, kMaxReadCharacters));
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    std::string text = ReadString(section, key, "");
    return ParseProfileInteger(text).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    IniFileEdit edit(path_);
    edit.WriteString(section, key, value);
    edit.Save();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

IniFileEdit::IniFileEdit(std::string path) : path_(std::move(path)) {
    const fileio::ReadStatus read = fileio::ReadWholeFile(path_, content_);
    if (read != fileio::ReadStatus::kOk && read != fileio::ReadStatus::kMissing)
        throw IniWriteError(FullPath(path_) + " に書き込めません");
}

void IniFileEdit::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // A line break would end the entry early and turn the rest into lines of their own.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        throw IniWriteError(FullPath(path_) + " に書き込めません（改行を含む値は書けません: " + key + "）");
    }
    content_ = WithValue(content_, section, key, value);
}

void IniFileEdit::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFileEdit::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFileEdit::Save() {
    if (fileio::ReplaceFileAtomically(path_, content_) != fileio::WriteStatus::kOk)
        throw IniWriteError(FullPath(path_) + " に書き込めません");
}

}  // namespace platform
