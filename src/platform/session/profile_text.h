#pragma once
// The text of a profile (INI) file in memory, parsed once: its lines kept byte for byte, and an
// index of the sections and keys that the profile rules find (the first section of a name, and
// the first line of a key inside it). Reading a key and writing one take time independent of the
// file's length, so loading or saving thousands of keys stays linear.

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class ProfileText {
public:
    explicit ProfileText(std::string_view content);

    // The value of the key, blanks around it trimmed; nothing when the section or key is missing.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    // The keys of the section that Value finds, with their values, in the file's order.
    std::vector<std::pair<std::string_view, std::string_view>> Entries(std::string_view section) const;
    // Writes one value by the profile rules (replace in place, append to the section, append the
    // section); the caller refuses line breaks.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    std::string Text() const;

private:
    // One line: its text without the line break, and the break itself ("\n", "\r\n" or "" for a
    // last line without one).
    struct Line {
        std::string text;
        std::string lineBreak;
    };
    using LineIt = std::list<Line>::iterator;
    struct Section {
        LineIt header;
        LineIt lastEntry;  // the section's last entry line, its header when it has none
        std::unordered_map<std::string, LineIt> keys;  // by the key's name in lower case
    };

    void Index();
    void Reindex();
    void AddKey(Section& section, std::string_view key, LineIt line);

    std::string byteOrderMark_;  // a UTF-8 mark that starts the file: kept, but no part of a line
    std::list<Line> lines_;
    std::string lineBreak_ = "\n";                       // what new lines end with: the file's first break
    std::unordered_map<std::string, Section> sections_;  // by the section's name in lower case
};

}  // namespace platform
