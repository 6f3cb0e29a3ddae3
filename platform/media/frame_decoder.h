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
// to the key frame at or before it; the stream's first frame is kept once
// decoded, so the return to the start serves it from memory and only
// re-primes the decoder with that key frame.
//
// Not thread-safe: one caller at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/avi_container.h"
#include "win/gdi.h"

struct AVCodecContext;
struct AVBSFContext;
struct AVFrame;
struct AVPacket;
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
    enum class Kind : int8_t { Unknown, Reference, Bidirectional, Empty };
    struct Picture {
        AVFrame* frame = nullptr;
        int position = -1;
    };

    FrameDecoder(std::shared_ptr<AviContainer> container, size_t stream);
    bool setUp(int codecId);
    const AviStream& stream() const { return container_->streams()[stream_]; }

    const BITMAPINFOHEADER* serveStart();
    const BITMAPINFOHEADER* decodeTo(int position, bool allowEarlierKey);
    int keyAtOrBefore(int chunk) const;
    void seekTo(int keyChunk);
    bool nextPicture(Picture& out);
    bool feedDecoder();
    bool readChunk(int chunk);
    void classify(int chunk, const AVPacket* packet);
    int displayPosition(int chunk) const;
    const BITMAPINFOHEADER* present(Picture& picture);
    bool convert(const AVFrame* frame, std::vector<uint8_t>& dib);
    static void keep(Picture& into, Picture& from);
    static void drop(Picture& picture);

    std::shared_ptr<AviContainer> container_;
    size_t stream_;
    int chunkCount_;

    AVCodecContext* codec_ = nullptr;
    AVBSFContext* unpacker_ = nullptr;  // MPEG-4: splits packed B-frames
    SwsContext* scaler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;

    // Where decoding stands: the next chunk to read, whether the end has been
    // signalled, and the pictures decoded but not yet passed.
    int nextChunk_ = 0;
    bool positioned_ = false;
    bool unpackerDrained_ = false;
    bool decoderDrained_ = false;
    Picture last_;     // the latest picture at or before the last request
    Picture pending_;  // a picture decoded past the last request
    std::vector<Kind> kinds_;
    std::vector<bool> keys_;

    std::vector<uint8_t> dib_;       // the frame handed out
    int dibPosition_ = -1;
    std::vector<uint8_t> startDib_;  // the first frame, kept for the loop's return
};

}  // namespace platform::detail
