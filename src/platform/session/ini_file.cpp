/*
 * Reads and writes strings, integers and booleans in a file of sections and keys, in three ways.
 * IniFile goes to the file on each call, IniSnapshot loads it once and answers from memory, and
 * IniFileEdit gathers changes in memory until Save replaces the file. Numbers and booleans travel
 * as text, so their methods end in ReadString or WriteString. The encoding found on loading is
 * kept with an edit and used again on saving.
 */
#include "platform/session/ini_file.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "fileio/atomic_write.h"
#include "fileio/read_file.h"
#include "platform/session/profile_encoding.h"
#include "platform/session/profile_integer.h"
#include "platform/session/profile_text.h"

namespace platform {
namespace {

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Used for error messages only; when the path cannot be made absolute it is shown as given.
std::string FullPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// The file's text, or nothing when it cannot be read; a missing file is empty when `missingIsEmpty`.
std::optional<ProfileBytesAsText> ReadProfile(const std::string& path, bool missingIsEmpty) {
    std::string bytes;
    const fileio::ReadStatus read = fileio::ReadWholeFile(path, bytes);
    // Telling missing from unreadable matters to IniFileEdit: a missing file may be created, but
    // one that exists and cannot be read must not be replaced by a nearly empty one.
    if (read == fileio::ReadStatus::kMissing && missingIsEmpty) return ProfileBytesAsText{};
    if (read != fileio::ReadStatus::kOk) return std::nullopt;
    return DecodeProfileBytes(std::move(bytes));
}

std::string ReadFrom(const ProfileText& text, const std::string& section, const std::string& key,
                     const std::string& defaultValue) {
    const auto value = text.Value(section, key);
    // Copied into a string of its own, because the parsed text may be a temporary that ends with
    // the caller's statement.
    return value ? std::string(*value) : defaultValue;
}

int IntegerFrom(const std::string& text, int defaultValue) {
    return ParseProfileInteger(text).value_or(defaultValue);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const auto read = ReadProfile(path_, false);
    // Missing and unreadable files are treated alike here: the caller gets its default and no
    // error.
    if (!read) return defaultValue;
    return ReadFrom(ProfileText(read->text), section, key, defaultValue);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    return IntegerFrom(ReadString(section, key, ""), defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    // The default passes through as 1 or 0, and a stored number other than 0 counts as true, so 2
    // and -1 do as well as 1.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // Each call loads the file, changes one entry and replaces the whole file, so a series of
    // writes costs less through one IniFileEdit. Both loading and saving can throw IniWriteError.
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

// An unreadable file counts as empty instead of throwing, so reads then give their defaults. Later
// changes to the file are not seen.
IniSnapshot::IniSnapshot(const std::string& path)
    : text_(std::make_unique<ProfileText>(ReadProfile(path, true).value_or(ProfileBytesAsText{}).text)) {}

// Defined here, where ProfileText is a complete type, as the unique_ptr needs in order to delete
// it.
IniSnapshot::~IniSnapshot() = default;

std::string IniSnapshot::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
    return ReadFrom(*text_, section, key, defaultValue);
}

int IniSnapshot::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    return IntegerFrom(ReadString(section, key, ""), defaultValue);
}

bool IniSnapshot::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<IniEntry> IniSnapshot::Entries(const std::string& section) const {
    std::vector<IniEntry> entries;
    for (const auto& [key, value] : text_->Entries(section))
        entries.push_back({std::string(key), std::string(value)});
    return entries;
}

IniFileEdit::IniFileEdit(std::string path) : path_(std::move(path)) {
    auto read = ReadProfile(path_, true);
    if (!read) throw IniWriteError(FullPath(path_) + " に書き込めません");
    encoding_ = read->encoding;
    text_ = std::make_unique<ProfileText>(read->text);
}

IniFileEdit::~IniFileEdit() = default;

void IniFileEdit::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // A line break would end the entry early and turn the rest into lines of their own.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        throw IniWriteError(FullPath(path_) + " に書き込めません（改行を含む値は書けません: " + key + "）");
    }
    // Written as the file will give it back, so that many writes at once and one by one agree.
    text_->Set(StorableText(section, encoding_), StorableText(key, encoding_),
               StorableText(value, encoding_));
    // Set even when the new value equals the old one; after a refused line break it stays as it
    // was.
    written_ = true;
}

void IniFileEdit::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFileEdit::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFileEdit::Text() const { return EncodeProfileText(text_->Text(), encoding_); }

void IniFileEdit::Save() {
    // Without a write the file is left untouched, and a missing one is not created.
    if (!written_) return;
    // The flag stays set after a save, so another call writes the full text again.
    if (fileio::ReplaceFileAtomically(path_, Text()) != fileio::WriteStatus::kOk)
        throw IniWriteError(FullPath(path_) + " に書き込めません");
}

}  // namespace platform
