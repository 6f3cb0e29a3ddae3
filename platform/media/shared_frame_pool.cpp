#include "media/shared_frame_pool.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace platform::detail {

namespace {

// Room past each plane for the decoder's over-reads, and for moving the
// start to the widest alignment its vector code asks for.
constexpr size_t kPlaneSlack = 16 + 64 - 1;

}  // namespace

SharedFramePool::~SharedFramePool() {
    for (AVBufferPool*& plane : planes_) av_buffer_pool_uninit(&plane);
}

void SharedFramePool::attach(AVCodecContext* context) {
    if (!(context->codec->capabilities & AV_CODEC_CAP_DR1)) return;
    context->opaque = this;
    context->get_buffer2 = getBuffer;
}

int SharedFramePool::getBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    auto* pool = static_cast<SharedFramePool*>(context->opaque);
    if (pool->fill(context, frame)) return 0;
    return avcodec_default_get_buffer2(context, frame, flags);
}

bool SharedFramePool::fill(AVCodecContext* context, AVFrame* frame) {
    if (frame->format != AV_PIX_FMT_YUV420P) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!tried_) {
        tried_ = true;
        if (!setUp(context, frame)) return false;
    }
    if (!planes_[0] || frame->width != width_ || frame->height != height_) return false;
    for (int i = 0; i < kPlanes; ++i) {
        frame->buf[i] = av_buffer_pool_get(planes_[i]);
        if (!frame->buf[i]) {
            for (int j = 0; j < i; ++j) av_buffer_unref(&frame->buf[j]);
            return false;
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = linesize_[i];
    }
    for (int i = kPlanes; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
    frame->extended_data = frame->data;
    return true;
}

// The layout the decoder's own allocation would give: dimensions padded as
// the codec needs, and a width widened until every row length meets the
// codec's alignment (rows are not padded one by one, so that the chroma rows
// stay exactly half the luma rows).
bool SharedFramePool::setUp(AVCodecContext* context, const AVFrame* frame) {
    int width = frame->width, height = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, strideAlign);
    int linesize[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(linesize, AV_PIX_FMT_YUV420P, width) < 0) return false;
        bool aligned = true;
        for (int i = 0; i < kPlanes; ++i)
            if (strideAlign[i] > 0 && linesize[i] % strideAlign[i] != 0) aligned = false;
        if (aligned) break;
        width += width & ~(width - 1);  // one more trailing zero bit
    }
    ptrdiff_t linesizes[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, AV_PIX_FMT_YUV420P, height, linesizes) < 0) return false;
    for (int i = 0; i < kPlanes; ++i) {
        planes_[i] = av_buffer_pool_init(sizes[i] + kPlaneSlack, av_buffer_allocz);
        if (!planes_[i]) {
            for (AVBufferPool*& plane : planes_) av_buffer_pool_uninit(&plane);
            return false;
        }
        linesize_[i] = linesize[i];
    }
    width_ = frame->width;
    height_ = frame->height;
    return true;
}

}  // namespace platform::detail
