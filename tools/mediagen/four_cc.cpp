#include "mediagen/kinds.h"

namespace mediagen {

uint32_t fourCC(const std::string& text) {
    if (text == "none") return 0x656E6F6E;  // 'none': a code no decompressor claims
    uint32_t code = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return code;
}

}  // namespace mediagen
