/*
 * Runs one FFmpeg encoder with a single picture that is reused for every frame. open must succeed
 * first; then the caller fills picture() and calls encode for each frame, and ends with one
 * flushing call. The context, picture and packet belong to the object and are freed with it, so
 * pointers from the accessors must not outlive it.
 */
#include "mediagen/video_encoder.h"

namespace mediagen {

VideoEncoder::~VideoEncoder() {
    // These calls accept null members, so this also cleans up after an open that stopped early.
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    avcodec_free_context(&context_);
}

bool VideoEncoder::open(const VideoSettings& s) {
    const AVCodec* codec = avcodec_find_encoder(s.codec);
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    if (!context_ || !packet_ || !picture_) return false;
    context_->width = s.width;
    context_->height = s.height;
    // One tick is one frame, which lets encode use a plain frame counter as the timestamp.
    context_->time_base = AVRational{1, s.fps};
    context_->framerate = AVRational{s.fps, 1};
    context_->pix_fmt = s.codec == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    context_->gop_size = s.gop;
    context_->max_b_frames = s.maxBFrames;
    context_->thread_count = s.threads;
    // Closed GOPs keep every key frame a clean entry point for seeking.
    context_->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_CLOSED_GOP;
    if (s.bitRate > 0) {
        context_->bit_rate = s.bitRate;
        context_->rc_max_rate = s.bitRate * 2;
        context_->rc_buffer_size = s.bitRate * 2;
    } else {
        context_->flags |= AV_CODEC_FLAG_QSCALE;
        // FFmpeg expects quality in lambda units, hence the scaling of the quantizer.
        context_->global_quality = FF_QP2LAMBDA * s.quantizer;
    }
    // Closed GOPs require a fixed key frame rhythm without scene-cut frames.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "sc_threshold", "1000000000", 0);
    int opened = avcodec_open2(context_, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (opened < 0) return false;
    // av_frame_get_buffer sizes the planes from these three fields, so they must be set before it.
    picture_->format = context_->pix_fmt;
    picture_->width = s.width;
    picture_->height = s.height;
    return av_frame_get_buffer(picture_, 0) >= 0;
}

bool VideoEncoder::encode(bool flush, std::vector<EncodedPacket>& out) {
    if (flush) {
        // A null frame starts draining; the encoder takes no further pictures after it.
        if (avcodec_send_frame(context_, nullptr) < 0) return false;
    } else {
        if (av_frame_make_writable(picture_) < 0) return false;
        picture_->pts = next_++;
        // With a fixed quantizer the encoder reads the quality from each frame, not just from the
        // context.
        if (context_->flags & AV_CODEC_FLAG_QSCALE) picture_->quality = context_->global_quality;
        if (avcodec_send_frame(context_, picture_) < 0) return false;
    }
    return receivePackets(context_, packet_, KeyPackets::Flagged, out);
}

}  // namespace mediagen
