#pragma once
// A Windows profile (INI) file, read and written with the profile-file rules: section and key
// names match without regard to ASCII case; a write replaces the value where the key stands,
// appends a missing key at the end of its section, a missing section at the end of the file, and
// creates a missing file; every other line stays byte for byte. Values are read whole. Text is
// UTF-8; a file that starts with a UTF-16 byte-order mark is read as UTF-16 and written back so.
// A write goes to a new file in the same folder that is renamed over the old one, so a stop in
// the middle leaves either the old or the new file. IniFileEdit makes several writes one such
// replacement; IniSnapshot makes many reads one reading of the file.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/session/profile_encoding.h"

namespace platform {

class ProfileText;

// A write that the system refused; the message is "<full path> に書き込めません".
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of a section as the reads see it: its name as written and its value.
struct IniEntry {
    std::string key;
    std::string value;
};

// IniFile keeps no copy: every call reads or changes the file itself.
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

// The file as it was when made (a missing or unreadable file reads as empty): the reads of IniFile
// against that one copy, with the names parsed once, so that reading n keys takes time in
// proportion to the file, not n times the file.
class IniSnapshot {
public:
    explicit IniSnapshot(const std::string& path);
    ~IniSnapshot();

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // The entries that the reads of `section` find, in the file's order (a repeated key once).
    std::vector<IniEntry> Entries(const std::string& section) const;

private:
    std::unique_ptr<ProfileText> text_;
};

// Several writes as one replacement of the file: each write applies the profile rules to the text
// in memory, and Save() writes the result once (one write, one flush to disk, one rename). The
// bytes are exactly those that the same writes through IniFile, one by one, would leave.
class IniFileEdit {
public:
    // Reads the file as it is now (a missing file is empty); throws IniWriteError when it exists
    // but cannot be read.
    explicit IniFileEdit(std::string path);
    ~IniFileEdit();

    // Throw IniWriteError, before anything reaches the file, for a name or value with a line break.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // The bytes the file will hold.
    std::string Text() const;
    // Replaces the file with Text(); throws IniWriteError when the system refuses, leaving the old file.
    // Without a write it leaves the file alone: a damaged UTF-16 file would otherwise come back
    // with its broken units made whole, as the same no writes one by one never do.
    void Save();

private:
    std::string path_;
    std::unique_ptr<ProfileText> text_;
    ProfileEncoding encoding_;
    bool written_ = false;
};

}  // namespace platform
