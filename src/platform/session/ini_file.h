#pragma once
// A Windows profile (INI) file, read and written with the profile-file rules: section and key
// names match without regard to ASCII case; a write replaces the value where the key stands,
// appends a missing key at the end of its section, a missing section at the end of the file, and
// creates a missing file; every other line stays byte for byte. Reads return at most 2047
// characters. No copy is kept: every call reads or changes the file itself. Text is UTF-8.
// A write goes to a new file in the same folder that is renamed over the old one, so a stop in
// the middle leaves either the old or the new file. IniFileEdit makes several writes one such
// replacement.

#include <stdexcept>
#include <string>

namespace platform {

// A write that the system refused; the message is "<full path> に書き込めません".
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal with an optional minus sign, or "0x"/"0X" hexadecimal; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // Read as an integer with 1 or 0 as the default; any non-zero value is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string path_;
};

// Several writes as one replacement of the file: each write applies the profile rules to the text
// in memory, and Save() writes the result once (one write, one flush to disk, one rename). The
// bytes are exactly those that the same writes through IniFile, one by one, would leave.
class IniFileEdit {
public:
    // Reads the file as it is now (a missing file is empty); throws IniWriteError when it exists
    // but cannot be read.
    explicit IniFileEdit(std::string path);

    // Throw IniWriteError, before anything reaches the file, for a name or value with a line break.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // The text the file will hold.
    const std::string& Text() const { return content_; }
    // Replaces the file with Text(); throws IniWriteError when the system refuses, leaving the old file.
    void Save();

private:
    std::string path_;
    std::string content_;
};

}  // namespace platform
