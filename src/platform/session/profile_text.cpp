#include "platform/session/profile_text.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Section and key names match without regard to ASCII case; other bytes match exactly.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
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

bool ReadsAs(std::string_view line, LineKind kind, std::string_view name) {
    const ParsedLine parsed = Parse(line);
    return parsed.kind == kind && parsed.name == name;
}

std::string_view ValueOf(std::string_view line) { return Trim(line.substr(Parse(line).valueOffset)); }

}  // namespace

ProfileText::ProfileText(std::string_view content) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (content.substr(0, kMark.size()) == kMark) {
        byteOrderMark_ = kMark;
        content.remove_prefix(kMark.size());
    }
    bool breakSeen = false;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            lines_.push_back({std::string(content.substr(start)), {}});
            break;
        }
        std::size_t textEnd = end;
        if (textEnd > start && content[textEnd - 1] == '\r') --textEnd;
        lines_.push_back({std::string(content.substr(start, textEnd - start)),
                          std::string(content.substr(textEnd, end + 1 - textEnd))});
        if (!breakSeen) lineBreak_ = lines_.back().lineBreak;
        breakSeen = true;
        start = end + 1;
    }
    // A file of one line that ends in a carriage return: the break added after it makes a CRLF,
    // which the next reading takes as the file's break, so new lines take it from the start.
    if (!breakSeen && !lines_.empty() && lines_.back().text.ends_with('\r')) lineBreak_ = "\r\n";
    Index();
}

// Only the first section of a name counts; the entries of a later one of the same name, and those
// before every section, belong to none.
void ProfileText::Index() {
    Section* current = nullptr;
    for (auto line = lines_.begin(); line != lines_.end(); ++line) {
        const ParsedLine parsed = Parse(line->text);
        if (parsed.kind == LineKind::Section) {
            auto [added, isNew] = sections_.try_emplace(Folded(parsed.name), Section{line, line, {}});
            current = isNew ? &added->second : nullptr;
        } else if (parsed.kind == LineKind::Entry && current != nullptr) {
            AddKey(*current, parsed.name, line);
        }
    }
}

void ProfileText::AddKey(Section& section, std::string_view key, LineIt line) {
    section.lastEntry = line;
    section.keys.try_emplace(Folded(key), line);
}

std::optional<std::string_view> ProfileText::Value(std::string_view section, std::string_view key) const {
    const auto found = sections_.find(Folded(section));
    if (found == sections_.end()) return std::nullopt;
    const auto entry = found->second.keys.find(Folded(key));
    if (entry == found->second.keys.end()) return std::nullopt;
    return ValueOf(entry->second->text);
}

std::vector<std::pair<std::string_view, std::string_view>> ProfileText::Entries(
    std::string_view section) const {
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    const auto found = sections_.find(Folded(section));
    if (found == sections_.end()) return entries;
    const Section& indexed = found->second;
    for (auto line = std::next(indexed.header); line != lines_.end(); ++line) {
        const ParsedLine parsed = Parse(line->text);
        if (parsed.kind == LineKind::Section) break;
        if (parsed.kind != LineKind::Entry) continue;
        const auto first = indexed.keys.find(Folded(parsed.name));
        if (first != indexed.keys.end() && first->second == line)
            entries.emplace_back(parsed.name, ValueOf(line->text));
    }
    return entries;
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string entryText = std::string(key) + "=" + std::string(value);
    auto found = sections_.find(Folded(section));
    if (found != sections_.end()) {
        Section& indexed = found->second;
        if (const auto entry = indexed.keys.find(Folded(key)); entry != indexed.keys.end()) {
            std::string& text = entry->second->text;
            text.replace(Parse(text).valueOffset, std::string::npos, value);
            return;
        }
        Line& last = *indexed.lastEntry;
        if (last.lineBreak.empty()) last.lineBreak = lineBreak_;
        const LineIt added = lines_.insert(std::next(indexed.lastEntry), {entryText, lineBreak_});
        if (ReadsAs(added->text, LineKind::Entry, key)) {
            AddKey(indexed, key, added);
        } else {
            Reindex();
        }
        return;
    }
    // A new section goes at the end, after one blank line.
    if (!lines_.empty()) {
        if (lines_.back().lineBreak.empty()) lines_.back().lineBreak = lineBreak_;
        if (!Trim(lines_.back().text).empty()) lines_.push_back({"", lineBreak_});
    }
    std::string headerText(1,
                           '[');  // piece by piece: GCC 12 at -O3 warns (-Wrestrict) on a literal + a string
    headerText += section;
    headerText += ']';
    const LineIt header = lines_.insert(lines_.end(), {std::move(headerText), lineBreak_});
    const LineIt entry = lines_.insert(lines_.end(), {entryText, lineBreak_});
    if (ReadsAs(header->text, LineKind::Section, section) && ReadsAs(entry->text, LineKind::Entry, key)) {
        AddKey(sections_.try_emplace(Folded(section), Section{header, header, {}}).first->second, key, entry);
    } else {
        Reindex();
    }
}

// A name with blanks at its ends, a "=", "[" or ";" in it makes a line that reads back otherwise;
// the index then follows what the lines say.
void ProfileText::Reindex() {
    sections_.clear();
    Index();
}

std::string ProfileText::Text() const {
    std::size_t size = byteOrderMark_.size();
    for (const Line& line : lines_) size += line.text.size() + line.lineBreak.size();
    std::string text;
    text.reserve(size);
    text += byteOrderMark_;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.lineBreak;
    }
    return text;
}

}  // namespace platform
