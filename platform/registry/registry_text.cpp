/*
 * Turns a registry tree into text and back without losing a byte. Writing walks down each hive
 * recursively: keys become sections, and their values become lines in the plainest form that still
 * holds the exact type and bytes. Reading goes line by line, and the latest section line picks the
 * key that receives the value lines after it. The readers return false and leave the cause in
 * reason, which parseRegistry pairs with the line number. What the writers escape the readers must
 * undo, so a change to one side needs its match on the other.
 */
#include "registry/registry_text.h"

#include <cstdio>

#include "registry/text_lines.h"
#include "win/registry.h"

namespace platform {

namespace {

bool plainByte(unsigned char c) { return c >= 0x20 && c < 0x7F; }

std::string hexByte(unsigned char c) {
    // Room for exactly two digits and the terminating zero, which is all an unsigned char can
    // need.
    char text[3];
    std::snprintf(text, sizeof text, "%02x", c);
    return text;
}

// Line feeds and carriage returns are escaped too, so a quoted text never spans lines, which
// parseRegistry depends on when it cuts the text. The bytes a"b and a line feed become "a\"b\x0a".
std::string quoted(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (plainByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += "\\x" + hexByte(c);
        }
    }
    return out + "\"";
}

// The escape sign '%' is itself escaped, or a name that happens to contain "%41" would read back
// as "A". A key named 50%\a becomes 50%25%5ca.
std::string keyNameText(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // A backslash inside a name must not read back as a key separator.
        if (c == '%' || c == ']' || c == '\\' || !plainByte(c)) out.append("%").append(hexByte(c));
        else out += static_cast<char>(c);
    }
    return out;
}

// True just when the only zero byte is the last one. Empty data, a missing terminator or a zero
// further in gives false and sends valueText on to the hex form, because the reader of the plain
// form appends exactly one zero.
bool endsWithSingleTerminator(const std::vector<uint8_t>& data) {
    if (data.empty() || data.back() != 0) return false;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0) return false;
    return true;
}

std::string valueText(const RegistryValue& value) {
    if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && endsWithSingleTerminator(value.data)) {
        const std::string text(value.data.begin(), value.data.end() - 1);
        return (value.type == REG_SZ ? "sz:" : "expand_sz:") + quoted(text);
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        // The bytes are little-endian: 05 00 00 00 gives dword:00000005. The top byte becomes
        // unsigned before its shift, since as an int a byte of 0x80 or more would run into the
        // sign bit.
        const unsigned number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                static_cast<unsigned>(value.data[3]) << 24;
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return text;
    }
    // The fallback for whatever the plain forms can't hold exactly. Only REG_BINARY goes without a
    // type number; a REG_SZ of 2d 31 without its terminator becomes hex(1):2d,31. Empty data
    // leaves nothing after the colon, which readBytes accepts.
    std::string out = "hex";
    if (value.type != REG_BINARY) {
        char type[16];
        std::snprintf(type, sizeof type, "(%x)", static_cast<unsigned>(value.type));
        out += type;
    }
    out += ":";
    for (size_t i = 0; i < value.data.size(); ++i) out.append(i ? "," : "").append(hexByte(value.data[i]));
    return out;
}

// A key's section is written when it holds values or nothing at all; the
// other keys exist through their subkeys' sections.
void formatKey(const RegistryKey& key, const std::string& header, bool isHive, std::string& out) {
    // An empty hive needs no section, as the tree holds its hives from the start. A key SOFTWARE
    // with no values and one subkey Lirapix gets none either: reading the section of
    // SOFTWARE\Lirapix creates both.
    if (!key.values.empty() || (!isHive && key.subkeys.empty())) {
        out.append("[").append(header).append("]\n");
        // The unnamed value is a bare @, while a value really named "@" is written in quotes, so
        // the two stay apart.
        for (const auto& [name, value] : key.values)
            out += (name.empty() ? std::string("@") : quoted(name)) + "=" + valueText(value) + "\n";
        out += "\n";
    }
    for (const auto& [name, subkey] : key.subkeys) formatKey(subkey, header + "\\" + keyNameText(name), false, out);
}

// --- Parsing ----------------------------------------------------------------

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hexPair(const std::string& text, size_t at, unsigned char& byte) {
    // A pair cut short by the end of the text fails here, so callers may pass any position without
    // checking it first.
    if (at + 1 >= text.size()) return false;
    const int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
    if (high < 0 || low < 0) return false;
    byte = static_cast<unsigned char>(high * 16 + low);
    return true;
}

// Reads a quoted string starting at text[at] == '"'; at ends past the quote.
bool readQuoted(const std::string& text, size_t& at, std::string& out, std::string& reason) {
    if (at >= text.size() || text[at] != '"') {
        reason = "a quoted text was expected";
        return false;
    }
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the loop and is reported as an unclosed text.
        if (++at >= text.size()) break;
        if (text[at] == '\\' || text[at] == '"') {
            out += text[at];
        } else if (text[at] == 'x') {
            unsigned char byte;
            if (!hexPair(text, at + 1, byte)) {
                reason = "\\x must be followed by two hex digits";
                return false;
            }
            out += static_cast<char>(byte);
            // at stands on the 'x'; two steps bring it to the second digit, and the loop's own
            // step then moves past the escape.
            at += 2;
        } else {
            reason = std::string("unknown escape \\") + text[at];
            return false;
        }
    }
    reason = "the quoted text is not closed";
    return false;
}

// Splits and decodes in one pass. Separators are looked for in the raw text, so an escaped %5c
// adds a backslash to the current name instead of ending it. The loop runs one step beyond the
// last character so that the final name is stored by the same branch as the others.
bool readKeyPath(const std::string& inside, Hive& hive, std::vector<std::string>& path, std::string& reason) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= inside.size(); ++i) {
        if (i == inside.size() || inside[i] == '\\') {
            if (part.empty()) {
                reason = "empty key name in the section line";
                return false;
            }
            parts.push_back(part);
            part.clear();
        } else if (inside[i] == '%') {
            unsigned char byte;
            if (!hexPair(inside, i + 1, byte)) {
                reason = "% must be followed by two hex digits";
                return false;
            }
            part += static_cast<char>(byte);
            i += 2;
        } else {
            part += inside[i];
        }
    }
    // parts can't be empty here: the step at the end of the text either stored a name or failed.
    // The hive's name must match exactly, case included.
    if (!hiveByName(parts.front(), hive)) {
        reason = "unknown hive " + parts.front();
        return false;
    }
    path.assign(parts.begin() + 1, parts.end());
    return true;
}

// Each round takes two digits and the comma behind them. For "2d,31" the first pair is at 0 and
// the second at 3, where 3 + 2 equals the length and ends the loop. A trailing comma fails,
// because no pair follows it.
bool readBytes(const std::string& text, std::vector<uint8_t>& data, std::string& reason) {
    if (text.empty()) return true;
    for (size_t at = 0;; at += 3) {
        unsigned char byte;
        if (!hexPair(text, at, byte)) {
            reason = "bytes must be two hex digits each, separated by commas";
            return false;
        }
        data.push_back(byte);
        if (at + 2 == text.size()) return true;
        if (text[at + 2] != ',') {
            reason = "bytes must be separated by commas";
            return false;
        }
    }
}

bool readValueData(const std::string& text, RegistryValue& value, std::string& reason) {
    // Shared by both text types; prefix is the length of the form's name, where the opening quote
    // must stand. The terminating zero that valueText left out is put back here.
    auto textForm = [&](size_t prefix, DWORD type) {
        size_t at = prefix;
        std::string content;
        if (!readQuoted(text, at, content, reason)) return false;
        if (at != text.size()) {
            reason = "unexpected text after the closing quote";
            return false;
        }
        value.type = type;
        value.data.assign(content.begin(), content.end());
        value.data.push_back(0);
        return true;
    };
    if (text.compare(0, 3, "sz:") == 0) return textForm(3, REG_SZ);
    if (text.compare(0, 10, "expand_sz:") == 0) return textForm(10, REG_EXPAND_SZ);
    if (text.compare(0, 6, "dword:") == 0) {
        const std::string digits = text.substr(6);
        unsigned number = 0;
        for (char c : digits) {
            if (hexDigit(c) < 0) {
                reason = "a dword must be 8 hex digits";
                return false;
            }
            // The length is checked only after the loop, so with too many digits number may wrap.
            // That is well defined for unsigned, and the result is then thrown away.
            number = number * 16 + static_cast<unsigned>(hexDigit(c));
        }
        if (digits.size() != 8) {
            reason = "a dword must be 8 hex digits";
            return false;
        }
        value.type = REG_DWORD;
        value.data = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                      static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
        return true;
    }
    if (text.compare(0, 4, "hex:") == 0) {
        value.type = REG_BINARY;
        return readBytes(text.substr(4), value.data, reason);
    }
    if (text.compare(0, 4, "hex(") == 0) {
        const size_t close = text.find("):", 4);
        // Without a closing "):" digits stays empty and the check below fails, so close is not
        // used as a position further down unless it was found. Eight digits are the most that fit
        // a 32-bit type.
        const std::string digits = close == std::string::npos ? "" : text.substr(4, close - 4);
        if (digits.empty() || digits.size() > 8) {
            reason = "hex(N): needs a type of 1 to 8 hex digits";
            return false;
        }
        DWORD type = 0;
        for (char c : digits) {
            if (hexDigit(c) < 0) {
                reason = "hex(N): needs a type of 1 to 8 hex digits";
                return false;
            }
            type = type * 16 + static_cast<DWORD>(hexDigit(c));
        }
        value.type = type;
        return readBytes(text.substr(close + 2), value.data, reason);
    }
    reason = "unknown value form (expected sz:, expand_sz:, dword:, hex: or hex(N):)";
    return false;
}

bool readValueLine(const std::string& line, std::string& name, RegistryValue& value, std::string& reason) {
    size_t at = 0;
    if (line.compare(0, 2, "@=") == 0) {
        // Leaves at on the '=', where the quoted form also ends, so one check serves both. name is
        // not touched and stays empty, as the caller passed it.
        at = 1;
    } else if (!readQuoted(line, at, name, reason)) {
        return false;
    }
    if (at >= line.size() || line[at] != '=') {
        reason = "'=' expected after the value name";
        return false;
    }
    return readValueData(line.substr(at + 1), value, reason);
}

}  // namespace

std::string formatRegistry(const RegistryTree& tree) {
    std::string out =
        "; The machine's registry. Values: \"name\"=sz:\"text\" (text and its terminating zero),\n"
        "; dword:8 hex digits, hex:bytes (binary), hex(type):bytes (exact type and bytes).\n\n";
    for (size_t i = 0; i < hiveCount; ++i) formatKey(tree.hives[i], hiveName(static_cast<Hive>(i)), true, out);
    return out;
}

bool parseRegistry(const std::string& text, RegistryTree& tree, RegistryParseError& error) {
    // Everything is built in a local tree and moved out only after the last line, so a failure
    // anywhere leaves the caller's tree untouched.
    RegistryTree parsed;
    // Points into parsed. It stays valid while more keys are added, because std::map does not move
    // its elements.
    RegistryKey* current = nullptr;
    int number = 0;
    for (std::string& line : splitLines(text)) {
        ++number;
        // splitLines keeps the '\r' of a CR LF end. A carriage return inside a name or text is
        // written escaped, so a raw one here belongs to the line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;

        std::string reason;
        if (line[0] == '[') {
            Hive hive;
            std::vector<std::string> path;
            if (line.back() != ']') reason = "a section line must end with ']'";
            else if (readKeyPath(line.substr(1, line.size() - 2), hive, path, reason)) {
                bool created;
                // A section for a key that already exists, whether listed before or made on the
                // way to a subkey, goes on filling that key.
                current = &parsed.create(hive, path, created);
                continue;
            }
        } else if (!current) {
            reason = "a value before the first section";
        } else {
            std::string name;
            RegistryValue value;
            if (readValueLine(line, name, value, reason)) {
                // The map's own comparison decides what counts as the same name, so two spellings
                // that differ only in case are refused as duplicates.
                if (current->values.emplace(name, std::move(value)).second) continue;
                reason = "the value is listed twice in its key";
            }
        }
        // Lines that were accepted have already moved on with continue, so getting here means that
        // this one failed and reason is set.
        error = {number, reason};
        return false;
    }
    tree = std::move(parsed);
    return true;
}

}  // namespace platform
