// Rewrites an MPEG-4 stream with single B-frames into the packed layout some
// AVI writers use: each reference frame shares its chunk with the B-frame
// that follows it in decoding order, and the chunk after carries a
// not-coded frame, so that every chunk yields one picture.
#pragma once

#include <vector>

#include "mediagen/encoded_packet.h"

namespace mediagen {

// timeIncrementBits: the width of vop_time_increment in the stream (the bits
// needed for the frame rate's denominator). Returns the chunks in file order,
// timestamps set to the chunk index.
std::vector<EncodedPacket> packBFrames(const std::vector<EncodedPacket>& decodeOrder, int timeIncrementBits);

}  // namespace mediagen
