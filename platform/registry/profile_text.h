// A profile (INI) file's text: "[section]" lines, "key=value" lines, and
// every other line kept as it stands. Section and key names compare
// ignoring case and without surrounding blanks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

class ProfileText {
public:
    explicit ProfileText(const std::string& text);
    // CR LF line ends, as Windows writes profile files.
    std::string text() const;

    // Null value: delete the key. Adds the section and key when missing.
    void write(const std::string& section, const std::string& key, const std::optional<std::string>& value);
    void deleteSection(const std::string& section);

    std::optional<std::string> read(const std::string& section, const std::string& key) const;
    std::vector<std::string> keys(const std::string& section) const;
    std::vector<std::string> sections() const;

private:
    // [begin, end) of the section's lines after its header; begin is the
    // header's index + 1. False when the section is not there.
    bool findSection(const std::string& section, size_t& header, size_t& end) const;
    std::vector<std::string> lines_;
};

}  // namespace platform
