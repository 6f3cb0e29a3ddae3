// What the ACM reads from a wave format record: which libavcodec decoder
// takes it, how its bytes fall into blocks or frames, and so how much PCM a
// number of its bytes can give at most.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "win/mmsystem.h"

namespace platform::detail {

struct SourceCoding {
    int codecId = 0;               // AVCodecID
    bool framed = false;           // MPEG: variable frames, split by a parser
    DWORD blockAlign = 1;          // bytes of one block (framed: 1)
    DWORD framesPerBlock = 1;      // PCM frames one block gives
    DWORD minFrameBytes = 1;       // framed: the smallest frame the rate allows
    DWORD samplesPerFrame = 0;     // framed: PCM frames of one frame
    DWORD rate = 0;
    WORD channels = 0;
    WORD bitsPerSample = 0;
    DWORD bytesPerSecond = 0;
    std::vector<uint8_t> extra;    // the bytes after the record, for the decoder
};

// The coding of a source format of formatBytes bytes, or none when no
// decoder here takes it (unknown tag, bad record, decoder missing).
std::optional<SourceCoding> describeSource(const WAVEFORMATEX* format, DWORD formatBytes);

// 8- or 16-bit PCM with a consistent block size and rate.
bool validPcm(const WAVEFORMATEX* format);

// True when this FFmpeg build decodes some format of the tag.
bool decoderAvailable(WORD tag);

// Most PCM frames that sourceBytes of the coding give, a carried-over block
// or frame included.
uint64_t mostFramesFrom(const SourceCoding& coding, uint64_t sourceBytes);

}  // namespace platform::detail
