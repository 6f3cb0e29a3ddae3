// One ACM conversion stream: a libavcodec decoder for the source coding, a
// parser for MPEG frames, libswresample to the destination PCM, and the
// converted bytes that did not fit the last destination.
//
// Used by one thread at a time (the stream's caller); nothing is shared.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/acm_format.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace platform::detail {

class AcmConverter {
public:
    ~AcmConverter();
    // False when the decoder or resampler cannot be set up.
    bool open(const SourceCoding& source, const WAVEFORMATEX& destination);

    struct Result {
        uint32_t sourceUsed = 0;
        uint32_t destinationUsed = 0;
        bool failed = false;
    };
    // One acmStreamConvert: flags are its ACM_STREAMCONVERTF_ bits.
    Result convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination, uint32_t room, uint32_t flags);

    // Most destination bytes one conversion of sourceBytes gives.
    uint64_t destinationBound(uint64_t sourceBytes) const;
    // Source bytes whose conversion fits destinationBytes.
    uint64_t sourceFor(uint64_t destinationBytes) const;

private:
    bool reset();
    bool takeBlocks(const uint8_t* source, uint32_t bytes);
    bool takeFrames(const uint8_t* source, uint32_t bytes);
    bool decodePacket(const uint8_t* data, int size);
    bool receiveFrames();
    bool resampleFrame(const AVFrame* frame);
    bool flush();
    uint32_t emit(uint8_t* destination, uint32_t room);
    size_t held() const { return pending_.size() - pendingStart_; }

    SourceCoding source_;
    WAVEFORMATEX destination_{};
    AVCodecContext* decoder_ = nullptr;
    AVCodecParserContext* parser_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int resamplerFormat_ = -1;  // the decoded format the resampler was made for
    int resamplerRate_ = 0;
    std::vector<uint8_t> pending_;  // converted, not yet handed out
    size_t pendingStart_ = 0;
    std::vector<uint8_t> partial_;  // the start of a block a conversion without BLOCKALIGN left
    bool drained_ = false;          // END emptied the decoder; the next take resets it
};

}  // namespace platform::detail
