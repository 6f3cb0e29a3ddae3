// Decodes one video stream of an AVI file to packed 24-bit DIBs, frame by
// frame in display order.
//
// Positions are display frames relative to the stream's start (chunk numbers
// in the file). Streams with B-frames, stored plain or packed two to a chunk,
// hand out exactly the frame shown at each position: every decoded picture is
// labelled with the chunk it came from, and a B-frame shows one slot before
// its chunk while a reference frame shows after the B-frames that follow it.
//
// Cost: the next position decodes one more frame with no seek; a jump seeks
// to the key frame at or before it. The loop's return to the start costs no
// decoding: the first frame is kept once decoded, and a spare decoding,
// primed on a worker thread up to the first frame, takes over from the
// active one, which is then primed in turn. The return waits for the worker
// only when the previous priming has not finished yet.
//
// Threads: one caller at a time. The worker touches only the spare decoding
// and its own copy of what is known of the chunks; it is joined when the
// decoder is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/avi_container.h"
#include "kernel/large_page_allocator.h"
#include "media/decoder_primer.h"
#include "win/gdi.h"

struct AVFrame;
struct SwsContext;

namespace platform::detail {

class FrameDecoder {
public:
    // Null when the decoder cannot be set up for the stream.
    static std::unique_ptr<FrameDecoder> open(std::shared_ptr<AviContainer> container, size_t stream,
                                              int codecId);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // The packed DIB for position (0 = the stream's first frame), valid until
    // the next call; null when it cannot be decoded.
    const BITMAPINFOHEADER* frame(int position);

private:
    struct ChunkMap;
    struct Picture;
    class Decoding;

    FrameDecoder(std::shared_ptr<AviContainer> container, size_t stream);
    bool setUp(int codecId);

    const BITMAPINFOHEADER* serveStart();
    void swapInSpare();
    void primeSpare();
    void keepStartFrame();
    const BITMAPINFOHEADER* present(const Picture& picture);
    bool convert(const AVFrame* frame, FrameBytes& dib);

    std::shared_ptr<AviContainer> container_;
    size_t stream_;
    int chunkCount_;

    std::unique_ptr<ChunkMap> map_;        // used by the active decoding
    std::unique_ptr<ChunkMap> spareMap_;   // the spare's copy while it is primed
    std::unique_ptr<Decoding> active_;
    std::unique_ptr<Decoding> spare_;      // primed up to the first frame
    SwsContext* scaler_ = nullptr;
    AVFrame* startPicture_ = nullptr;      // the first frame, met while decoding

    FrameBytes dib_;                 // the frame handed out
    int dibPosition_ = -1;
    FrameBytes startDib_;            // the first frame, kept for the loop's return

    std::unique_ptr<DecoderPrimer> primer_;  // primes the spare; stopped first when destroyed
};

}  // namespace platform::detail
