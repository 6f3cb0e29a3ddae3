/*
 * Edits profile text as a list of lines, so that comments, blank lines and unknown lines survive a
 * change. The constructor splits the text, the other methods search or alter the lines, and text()
 * joins them again. No index is kept: each call finds its section by scanning from the top, which
 * is why line positions must not be held across an edit.
 */
#include "registry/profile_text.h"

#include "kernel/file_names.h"
#include "registry/text_lines.h"

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Anything after the first ']' is ignored: "[ Main ] x" gives "Main". "[]" is a header too, with
// an empty name. `name` is left alone when the answer is false.
bool sectionName(const std::string& line, std::string& name) {
    const std::string text = trimmed(line);
    if (text.size() < 2 || text.front() != '[') return false;
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = trimmed(text.substr(1, close - 1));
    return true;
}

// Splits at the first '=', so "a=b=c" is key "a" with value "b=c". The outputs are filled even for
// a ';' line that is then refused, so callers must check the answer before using them.
bool keyLine(const std::string& line, std::string& key, std::string& value) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = trimmed(line.substr(0, equals));
    value = trimmed(line.substr(equals + 1));
    // A value in matching quotes reads without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return !key.empty() && key[0] != ';';
}

}  // namespace

ProfileText::ProfileText(const std::string& text) : lines_(splitLines(text)) {
    // text() ends each line with CR LF, so a CR left here would be doubled on every rewrite.
    for (std::string& line : lines_)
        if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::string ProfileText::text() const {
    std::string out;
    for (const auto& line : lines_) out += line + "\r\n";
    return out;
}

// The first section of that name wins if there are several. `header` and `end` are set only when
// the answer is true.
bool ProfileText::findSection(const std::string& section, size_t& header, size_t& end) const {
    const std::string wanted = trimmed(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string name;
        if (!sectionName(lines_[i], name) || !sameNameIgnoringCase(name, wanted)) continue;
        header = i;
        // The section runs to the next header of whatever name, or to the end of the text. `name`
        // is only scratch space here, its match being settled.
        for (end = i + 1; end < lines_.size() && !sectionName(lines_[end], name);) ++end;
        return true;
    }
    return false;
}

void ProfileText::write(const std::string& section, const std::string& key, const std::optional<std::string>& value) {
    size_t header, end;
    if (!findSection(section, header, end)) {
        if (!value) return;
        // Sets the new section off with one blank line, unless the text is empty or already ends
        // in one.
        if (!lines_.empty() && !trimmed(lines_.back()).empty()) lines_.push_back("");
        lines_.push_back("[" + section + "]");
        lines_.push_back(key + "=" + *value);
        return;
    }
    const std::string wanted = trimmed(key);
    // Starting at the header lets a key go straight below it in an empty section. With the header
    // at 0, keys at 1 and 2 and a blank line at 3, a new key is inserted at 3, keeping the blank
    // before the next section.
    size_t lastContent = header;
    for (size_t i = header + 1; i < end; ++i) {
        std::string name, old;
        if (!trimmed(lines_[i]).empty()) lastContent = i;
        if (!keyLine(lines_[i], name, old) || !sameNameIgnoringCase(name, wanted)) continue;
        // Keeps the key's spelling from the file. Only the first line with this key is changed or
        // erased; later duplicates stay.
        if (value) lines_[i] = name + "=" + *value;
        else lines_.erase(lines_.begin() + static_cast<long>(i));
        return;
    }
    if (value) lines_.insert(lines_.begin() + static_cast<long>(lastContent + 1), key + "=" + *value);
}

void ProfileText::deleteSection(const std::string& section) {
    size_t header, end;
    // Repeats until no section of the name is left, so duplicates go as well. The positions must
    // be found afresh each time because the erase shifts the lines.
    while (findSection(section, header, end))
        lines_.erase(lines_.begin() + static_cast<long>(header), lines_.begin() + static_cast<long>(end));
}

std::optional<std::string> ProfileText::read(const std::string& section, const std::string& key) const {
    size_t header, end;
    if (!findSection(section, header, end)) return std::nullopt;
    for (size_t i = header + 1; i < end; ++i) {
        std::string name, value;
        // A "key=" line answers an empty string, which is distinct from nullopt for a missing key.
        if (keyLine(lines_[i], name, value) && sameNameIgnoringCase(name, trimmed(key))) return value;
    }
    return std::nullopt;
}

std::vector<std::string> ProfileText::keys(const std::string& section) const {
    std::vector<std::string> names;
    size_t header, end;
    if (!findSection(section, header, end)) return names;
    for (size_t i = header + 1; i < end; ++i) {
        std::string name, value;
        // Names come as spelled in the file, in file order and with duplicates.
        if (keyLine(lines_[i], name, value)) names.push_back(name);
    }
    return names;
}

std::vector<std::string> ProfileText::sections() const {
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        std::string name;
        if (sectionName(line, name)) names.push_back(name);
    }
    return names;
}

}  // namespace platform
