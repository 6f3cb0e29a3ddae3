// The registry's persisted text: readable, and exact for any content.
//
//   ; comment lines and blank lines are ignored
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Lirapix\Screen Savers\Mireval 2]
//   "Media path"=sz:"C:\\Program Files\\Lirapix"    REG_SZ: the text and one terminating zero
//   "Wait time"=dword:00000005                       REG_DWORD of exactly 4 bytes
//   "Blob"=hex:2d,31                                 REG_BINARY, bytes as written
//   "Version"=hex(1):2d,31                           any type (hex digits) with its exact bytes
//   @=sz:"..."                                       the key's unnamed value
//
// Quoted names and texts escape "\\", "\"" and every byte below 0x20 or from
// 0x7F up as "\xHH". Key names in section lines escape "%", "]", "\" (a
// backslash inside a name, so it never reads back as a separator) and the
// same bytes as "%HH". A key has its own section when it holds values or has
// no subkeys (so empty keys persist too); the others exist through their subkeys.
// A value that does not fit its type's plain form (a REG_SZ without its
// terminator, a DWORD of another length) is written in the hex(N) form, so
// every value reads back with exactly the type and bytes written.
#pragma once

#include <string>

#include "registry/registry_tree.h"

namespace platform {

std::string formatRegistry(const RegistryTree& tree);

struct RegistryParseError {
    int line = 0;  // 1-based
    std::string reason;
};

// False, with the first faulty line, when the text is damaged; the tree is
// then left as it was.
bool parseRegistry(const std::string& text, RegistryTree& tree, RegistryParseError& error);

}  // namespace platform
