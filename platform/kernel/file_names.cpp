/*
 * Compares, shortens and matches file names, folding case one byte at a time through a single
 * helper, so equality, ordering and wildcards agree on which letters are the same. Alias
 * generation sorts its own copy of the names, reserves the ones already in 8.3 form, then numbers
 * the rest against that growing set. Nothing is kept between calls.
 */
#include "kernel/file_names.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace platform {

namespace {
// toupper is undefined for negative values other than EOF, so a char above 0x7F has to pass
// through unsigned char first.
char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool isShortNameCharacter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7F) return false;
    return std::string("\"*+,./:;<=>?[\\]|").find(c) == std::string::npos;
}

// Blanks and dots vanish without counting towards the limit, while other forbidden characters
// become underscores: "my file+1" with limit 8 gives "MYFILE_1".
std::string shortPart(const std::string& text, size_t limit) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '.') continue;
        out += isShortNameCharacter(c) ? fold(c) : '_';
        if (out.size() == limit) break;
    }
    return out;
}
}  // namespace

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Folded bytes compare as unsigned, so those above 0x7F sort after ASCII whether or not char is
// signed.
bool NameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(fold(x)) <
                                                   static_cast<unsigned char>(fold(y));
                                        });
}

std::string upperCase(std::string text) {
    for (char& c : text) c = fold(c);
    return text;
}

bool isShortName(const std::string& name) {
    if (name == "." || name == "..") return true;
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    // A second dot lands in the extension and is refused here, so "a.b.c" is not a short name.
    return std::all_of(base.begin(), base.end(), isShortNameCharacter) &&
           std::all_of(ext.begin(), ext.end(), isShortNameCharacter);
}

std::map<std::string, std::string, NameLess> shortAliases(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), NameLess());
    std::set<std::string> taken;
    // Existing short names are all reserved before any alias is made, so an alias cannot take the
    // name of an entry that sorts later.
    for (const auto& name : names)
        if (isShortName(name)) taken.insert(upperCase(name));

    std::map<std::string, std::string, NameLess> aliases;
    for (const auto& name : names) {
        if (isShortName(name)) continue;
        // Leading dots do not count; the extension follows the last dot.
        const size_t first = name.find_first_not_of('.');
        const std::string body = first == std::string::npos ? "" : name.substr(first);
        const size_t dot = body.rfind('.');
        std::string base = shortPart(body.substr(0, dot), 8);
        const std::string ext = dot == std::string::npos ? "" : shortPart(body.substr(dot + 1), 3);
        if (base.empty()) base.push_back('_');
        for (int n = 1;; ++n) {
            const std::string tail = std::string("~").append(std::to_string(n));
            // The base shrinks as the number grows, keeping base and tail within 8 characters:
            // "Long File Name.text" becomes "LONGFI~1.TEX", and its tenth rival "LONGF~10.TEX".
            std::string alias = base.substr(0, 8 - std::min<size_t>(tail.size(), 7)) + tail;
            if (!ext.empty()) alias.append(".").append(ext);
            if (taken.insert(alias).second) {
                aliases[name] = alias;
                break;
            }
        }
    }
    return aliases;
}

namespace {
bool matchFrom(const char* p, const char* n) {
    for (; *p; ++p) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            if (!p[1]) return true;
            // The star tries every starting point in the rest of the name and recurses with the
            // pattern after it.
            for (const char* rest = n; *rest; ++rest)
                if (matchFrom(p + 1, rest)) return true;
            return matchFrom(p + 1, n + std::char_traits<char>::length(n));
        }
        if (!*n) return false;
        if (*p != '?' && fold(*p) != fold(*n)) return false;
        ++n;
    }
    return !*n;
}
}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
    if (matchFrom(pattern.c_str(), name.c_str())) return true;
    const bool endsInDotStar = pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
    // "*.*" fails on "README" for want of a dot, then succeeds here as "*".
    if (endsInDotStar && name.find('.') == std::string::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

}  // namespace platform
