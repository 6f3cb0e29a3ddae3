/*
 * Merges each B-frame into the chunk of the packet before it, then adds a tiny not-coded frame as
 * the next chunk, so the chunk count still equals the packet count. Frame types are read from the
 * MPEG-4 start codes in the data, not from packet fields. The input must be the complete stream in
 * decoding order.
 */
#include "mediagen/packed_bframes.h"

#include <cstddef>
#include <cstdint>

namespace mediagen {

namespace {

enum class VopType { I = 0, P = 1, B = 2, S = 3, None = 4 };

VopType firstVopType(const std::vector<uint8_t>& data) {
    // The bound leaves room for the byte after the four-byte start code, whose top two bits hold
    // the type.
    for (size_t i = 0; i + 4 < data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6)
            return static_cast<VopType>(data[i + 4] >> 6);
    return VopType::None;
}

// A P-VOP header with vop_coded 0, padded to a byte with the start code
// stuffing pattern (a 0 bit, then 1 bits).
std::vector<uint8_t> notCodedVop(int timeIncrementBits) {
    std::vector<uint8_t> out = {0x00, 0x00, 0x01, 0xB6};
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int width) {
        bits = (bits << width) | value;
        count += width;
    };
    put(1, 2);                  // vop_coding_type P
    put(0, 1);                  // modulo_time_base
    put(1, 1);                  // marker
    put(0, timeIncrementBits);  // vop_time_increment
    put(1, 1);                  // marker
    put(0, 1);                  // vop_coded
    put(0, 1);                  // stuffing
    while (count % 8) put(1, 1);
    // Writes the high byte first. With 5 time increment bits, the 12 header bits gain four 1 bits
    // and come out as 0x50 0x4F.
    for (int shift = count - 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
    return out;
}

}  // namespace

std::vector<EncodedPacket> packBFrames(const std::vector<EncodedPacket>& decodeOrder, int timeIncrementBits) {
    std::vector<EncodedPacket> chunks;
    for (size_t i = 0; i < decodeOrder.size(); ++i) {
        EncodedPacket chunk = decodeOrder[i];
        // I P B P B in decoding order becomes five chunks: I, P+B, placeholder, P+B, placeholder.
        bool bFollows = i + 1 < decodeOrder.size() && firstVopType(decodeOrder[i + 1].data) == VopType::B;
        if (bFollows) {
            // The increment makes the outer loop skip the B-frame, which is now part of this
            // chunk.
            const std::vector<uint8_t>& b = decodeOrder[++i].data;
            chunk.data.insert(chunk.data.end(), b.begin(), b.end());
        }
        chunk.pts = chunk.dts = static_cast<int64_t>(chunks.size());
        chunks.push_back(std::move(chunk));
        if (bFollows) {
            EncodedPacket placeholder;
            placeholder.data = notCodedVop(timeIncrementBits);
            placeholder.pts = placeholder.dts = static_cast<int64_t>(chunks.size());
            chunks.push_back(std::move(placeholder));
        }
    }
    return chunks;
}

}  // namespace mediagen
