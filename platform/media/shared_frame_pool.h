// Picture memory shared by the decodings of one stream.
//
// Each decoder context would otherwise keep a pool of its own, and the
// decoding that takes over at the loop's return would write into pictures
// idle since the loop before, out of every cache. With one pool, a picture
// let go by either decoding is the next one handed out.
//
// Contract: attach() a context before avcodec_open2. Contexts may decode on
// different threads at once: the pool locks. The pool object must outlive
// the attached contexts; pictures may outlive both (their memory goes when
// the last is let go). Formats other than planar 4:2:0, and sizes other than
// the first met, take the decoder's own allocation.
#pragma once

#include <mutex>

#include "media/ffmpeg.h"

namespace platform::detail {

class SharedFramePool {
public:
    SharedFramePool() = default;
    ~SharedFramePool();
    SharedFramePool(const SharedFramePool&) = delete;
    SharedFramePool& operator=(const SharedFramePool&) = delete;

    void attach(AVCodecContext* context);

private:
    static constexpr int kPlanes = 3;

    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    bool fill(AVCodecContext* context, AVFrame* frame);
    bool setUp(AVCodecContext* context, const AVFrame* frame);

    std::mutex lock_;
    bool tried_ = false;  // the layout is worked out once, for the first picture
    int width_ = 0, height_ = 0;
    int linesize_[kPlanes] = {};
    AVBufferPool* planes_[kPlanes] = {};
};

}  // namespace platform::detail
