// Rules for Windows file names: comparison ignoring case, 8.3 short names
// and wildcard patterns. Pure functions over names; no file system access.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// ASCII case folding, as the file system and the registry compare names.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
std::string upperCase(std::string text);

// Whether a name already has the 8.3 form (1-8 characters, optionally a dot
// and 1-3 more, none of them blanks or the characters 8.3 names forbid).
bool isShortName(const std::string& name);

// The 8.3 aliases of a folder's entries: every entry that is not an 8.3
// name gets "BASE~N.EXT", numbered in name order so that no alias collides
// with another alias or with an entry's own name.
std::map<std::string, std::string, NameLess> shortAliases(std::vector<std::string> names);

// Wildcard match ignoring case: '*' any run, '?' any one character. A
// pattern ending in ".*" also matches names without a dot ("*.*" matches
// everything), as Windows does.
bool matchesPattern(const std::string& pattern, const std::string& name);

}  // namespace platform
