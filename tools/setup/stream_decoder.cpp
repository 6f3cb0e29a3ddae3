/*
 * Runs one FFmpeg decoder: open sets it up from a stream's parameters, then decode sends each
 * packet and passes the resulting frames to a callback, with a null packet last. One frame object
 * is reused throughout, so a frame's data lasts only for the callback.
 */
#include "stream_decoder.h"

#include "media_input.h"

namespace setup {

StreamDecoder::~StreamDecoder() {
    // Both calls accept null, so a decoder whose open failed halfway is released as well.
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

bool StreamDecoder::open(const AVStream* stream, int threads, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    frame_ = av_frame_alloc();
    if (!context_ || !frame_ || avcodec_parameters_to_context(context_, stream->codecpar) < 0) {
        error = "cannot set up the decoder";
        return false;
    }
    context_->pkt_timebase = stream->time_base;
    context_->thread_count = threads;
    const int result = avcodec_open2(context_, codec, nullptr);
    if (result < 0) {
        error = std::string("cannot open the ") + codec->name + " decoder (" + ffmpegError(result) + ")";
        return false;
    }
    return true;
}

bool StreamDecoder::decode(const AVPacket* packet, const std::function<bool(AVFrame*)>& decoded) {
    const int sent = avcodec_send_packet(context_, packet);
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) return false;
    // Once emptied until EAGAIN, the decoder has room for the next packet; one packet may give no
    // frame or several.
    for (;;) {
        const int result = avcodec_receive_frame(context_, frame_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result == AVERROR_INVALIDDATA) continue;
        if (result < 0) return false;
        const bool more = decoded(frame_);
        av_frame_unref(frame_);
        if (!more) return false;
    }
}

}  // namespace setup
