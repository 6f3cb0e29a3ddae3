/*
 * Resamples source videos into one video of fixed size and rate. Packets go through add to the
 * decoder and the filter, and a picture that comes out reaches take, which holds it until the next
 * one's time shows how long it lasted. writeSlotsBefore then scales the held picture and posts it,
 * once per output frame, to the worker thread, where encode and writePackets put it in the file.
 * Call open once, then begin, add and end for each source in turn, then finish; slots_ runs on
 * across the sources.
 */
#include "video_conversion.h"

#include <cmath>
#include <cstring>

#include "mediagen/kinds.h"
#include "media_input.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace setup {

namespace {

// Pictures that may wait for the encoder's thread.
constexpr size_t queuedPictures = 8;
// Half a microsecond: a picture exactly on a frame's time is that frame's.
constexpr double timeSlack = 5e-7;

double pictureStep(const AVStream* stream) {
    for (AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0) return av_q2d(av_inv_q(rate));
    return 1.0 / 25;
}

// The grid every picture's time lies on: the stream's base rate, which the
// average may miss (a muxer without a frame duration gives MKV an average
// from its length).
double gridStep(const AVStream* stream) {
    const AVRational rate = stream->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : pictureStep(stream);
}

// A container keeps a picture's time rounded to its time base (MKV and WebM
// to the millisecond): a stamp within one tick of the rate's grid is the
// grid's time, or a 22 fps picture stamped late by a fraction of a
// millisecond would miss its slot, shown in place of the one before it.
double onTheRateGrid(double time, double origin, double step, double tick) {
    // At 22 a second in a file with millisecond stamps, picture 2 belongs at 0.0909 s but is
    // stamped 0.091. That is 0.09 ms off the grid, within the 1 ms tick, so 0.0909 is used; a
    // stamp of 0.100 is 9 ms off and stays.
    const double grid = origin + std::round((time - origin) / step) * step;
    return std::abs(time - grid) <= tick + timeSlack ? grid : time;
}

void paintBlack(AVFrame* picture) {
    std::memset(picture->data[0], 16, static_cast<size_t>(picture->linesize[0]) * picture->height);
    for (int plane : {1, 2})
        std::memset(picture->data[plane], 128, static_cast<size_t>(picture->linesize[plane]) * (picture->height / 2));
}

}  // namespace

VideoConversion::~VideoConversion() {
    // encode may still be running on the worker here, but it uses neither the held picture nor the
    // scaler, so both can go before encoding_ ends its thread.
    av_frame_free(&held_);
    sws_freeContext(scaler_);
}

VideoConversion::VideoConversion() : encoding_(queuedPictures) {}

bool VideoConversion::open(Fit fit, const std::string& outPath, std::string& error) {
    fit_ = fit;
    held_ = av_frame_alloc();
    mediagen::VideoSettings settings;
    settings.width = frameWidth;
    settings.height = frameHeight;
    settings.fps = framesPerSecond;
    settings.bitRate = videoBitRate;
    settings.gop = 2 * framesPerSecond;
    settings.threads = 0;
    if (!held_ || !encoder_.open(settings)) {
        error = "cannot open FFmpeg's MPEG-4 encoder";
        return false;
    }
    if (!writer_.open(outPath) || (stream_ = writer_.addStream(encoder_.context(), mediagen::fourCC("DIVX"))) < 0 ||
        !writer_.start()) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

bool VideoConversion::begin(const AVStream* stream, std::string& error) {
    timeBase_ = stream->time_base;
    step_ = pictureStep(stream);
    gridStep_ = gridStep(stream);
    av_frame_unref(held_);
    heldScaled_ = false;
    lastTime_ = -1;
    sourceSlot_ = slots_;
    decoder_ = std::make_unique<StreamDecoder>();
    filter_ = std::make_unique<PictureFilter>();
    filter_->open(stream);
    return decoder_->open(stream, 0, error);
}

bool VideoConversion::add(const AVPacket* packet, std::string& error) {
    bool ok = true;
    const auto filtered = [&](AVFrame* frame) { return take(frame, error); };
    const bool decoded = decoder_->decode(packet, [&](AVFrame* frame) {
        frame->pts = frame->best_effort_timestamp;
        return ok = filter_->add(frame, filtered, error);
    });
    // When ok is false, the filter or take stopped the decoding and the error is theirs; only the
    // decoder's own failure needs this text.
    if (!decoded && ok) error = "the video cannot be decoded";
    // On the null packet the decoder has given up its last pictures by now, so the filter can be
    // flushed in turn.
    return decoded && (packet || filter_->add(nullptr, filtered, error));
}

bool VideoConversion::take(AVFrame* frame, std::string& error) {
    const int64_t stamp = frame->pts;
    double time = stamp == AV_NOPTS_VALUE ? lastTime_ + step_ : stamp * av_q2d(timeBase_);
    // Time does not run backwards within a source: a stamp earlier than the held picture's is
    // raised to it, so the held picture gets no further slot and the new one takes its place.
    if (lastTime_ < 0) origin_ = time;
    else time = std::max(onTheRateGrid(time, origin_, gridStep_, av_q2d(timeBase_)), lastTime_);
    if (lastTime_ >= 0 && !writeSlotsBefore(time - origin_, error)) return false;
    av_frame_unref(held_);
    if (av_frame_ref(held_, frame) < 0) {
        error = "out of memory";
        return false;
    }
    heldScaled_ = false;
    lastTime_ = time;
    return true;
}

bool VideoConversion::writeSlotsBefore(double seconds, std::string& error) {
    // Slot n is due at n / 22 s. With pictures at 0 and 0.1 s, the second one's arrival writes
    // slots 0, 1 and 2 (0, 0.045 and 0.091 s) from the first. At 50 pictures a second some are
    // replaced before a slot falls due, and those are never scaled.
    while (static_cast<double>(slots_ - sourceSlot_) / framesPerSecond < seconds - timeSlack) {
        if (!heldScaled_ && !scaleHeld(error)) return false;
        // The task holds its own share of the scaled picture, because scaleHeld may put a new one
        // in scaled_ while this one is still queued.
        if (!encoding_.post([this, picture = scaled_](std::string& failure) { return encode(*picture, failure); },
                            error))
            return false;
        ++slots_;
    }
    return true;
}

bool VideoConversion::scaleHeld(std::string& error) {
    // A picture of its own: the encoder's thread may still be on the last.
    scaled_.reset(av_frame_alloc(), [](AVFrame* frame) { av_frame_free(&frame); });
    AVFrame* picture = scaled_.get();
    if (picture) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = frameWidth;
        picture->height = frameHeight;
    }
    if (!picture || av_frame_get_buffer(picture, 0) < 0) {
        error = "out of memory";
        return false;
    }
    const Placement place = placePicture(held_->width, held_->height, held_->sample_aspect_ratio.num,
                                         held_->sample_aspect_ratio.den, fit_);
    AVFrame* source = held_;
    // The crop fields count from each edge: 1920 wide, cut to 1440 from x 240, leaves 1920 - 240 -
    // 1440 = 240 on the right. Applying them changes held_ itself, so a second run would cut it
    // again; heldScaled_ prevents that.
    source->crop_left = static_cast<size_t>(place.source.x);
    source->crop_top = static_cast<size_t>(place.source.y);
    source->crop_right = static_cast<size_t>(held_->width - place.source.x - place.source.width);
    source->crop_bottom = static_cast<size_t>(held_->height - place.source.y - place.source.height);
    if (av_frame_apply_cropping(source, AV_FRAME_CROP_UNALIGNED) < 0) {
        error = "cannot cut the picture to 4:3";
        return false;
    }
    if (!scaler(source->width, source->height, static_cast<AVPixelFormat>(source->format), place.target.width,
                place.target.height)) {
        error = std::string("cannot scale pictures of the format ") +
                av_get_pix_fmt_name(static_cast<AVPixelFormat>(source->format));
        return false;
    }
    if (place.target.width != frameWidth || place.target.height != frameHeight) paintBlack(picture);
    // The target: the placed part of the picture, as a frame of its own
    // sharing the picture's buffers.
    AVFrame* target = av_frame_alloc();
    if (!target || av_frame_ref(target, picture) < 0) {
        av_frame_free(&target);
        error = "out of memory";
        return false;
    }
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma has half the resolution both ways: a target at x 100 starts 100 bytes into a luma
        // row and 50 into a chroma row.
        const int shift = plane == 0 ? 0 : 1;
        target->data[plane] += static_cast<size_t>(place.target.y >> shift) * picture->linesize[plane] +
                               (place.target.x >> shift);
    }
    target->width = place.target.width;
    target->height = place.target.height;
    const int scaled = sws_scale_frame(scaler_, target, source);
    av_frame_free(&target);
    if (scaled < 0) {
        error = "cannot scale the picture (" + ffmpegError(scaled) + ")";
        return false;
    }
    heldScaled_ = true;
    return true;
}

// A scaler for this geometry, on as many threads as the machine has (the
// scaling of a large source is the conversion's longest single step).
bool VideoConversion::scaler(int width, int height, AVPixelFormat format, int targetWidth, int targetHeight) {
    const ScalerShape shape{width, height, format, targetWidth, targetHeight};
    // The scaler is kept across pictures and sources, and rebuilt when a size or the format
    // changes, which can happen within one source too.
    if (scaler_ && shape == scalerShape_) return true;
    sws_freeContext(scaler_);
    scaler_ = sws_alloc_context();
    scalerShape_ = shape;
    return scaler_ && av_opt_set_int(scaler_, "srcw", width, 0) >= 0 && av_opt_set_int(scaler_, "srch", height, 0) >= 0 &&
           av_opt_set_int(scaler_, "src_format", format, 0) >= 0 &&
           av_opt_set_int(scaler_, "dstw", targetWidth, 0) >= 0 &&
           av_opt_set_int(scaler_, "dsth", targetHeight, 0) >= 0 &&
           av_opt_set_int(scaler_, "dst_format", AV_PIX_FMT_YUV420P, 0) >= 0 &&
           av_opt_set_int(scaler_, "sws_flags", SWS_BICUBIC, 0) >= 0 && av_opt_set_int(scaler_, "threads", 0, 0) >= 0 &&
           sws_init_context(scaler_, nullptr, nullptr) >= 0;
}

// On the encoder's thread.
bool VideoConversion::encode(const AVFrame& scaled, std::string& error) {
    AVFrame* picture = encoder_.picture();
    // The encoder may still hold a reference to the picture it was last given; this call then
    // gives the frame a fresh buffer, so that picture is not overwritten.
    if (av_frame_make_writable(picture) < 0 || av_frame_copy(picture, &scaled) < 0) {
        error = "out of memory";
        return false;
    }
    if (!encoder_.encode(false, packets_)) {
        error = "the MPEG-4 encoder failed";
        return false;
    }
    return writePackets(error);
}

bool VideoConversion::writePackets(std::string& error) {
    for (const mediagen::EncodedPacket& packet : packets_)
        if (!writer_.write(stream_, packet)) {
            error = "cannot write the converted video (is the disk full?)";
            return false;
        }
    packets_.clear();
    return true;
}

bool VideoConversion::end(std::string& error) {
    if (!add(nullptr, error)) return false;
    if (lastTime_ < 0) {
        error = "holds no picture that FFmpeg can decode";
        return false;
    }
    // No later picture ends the last one, so it gets one step: at 25 a second, a last picture at
    // 1.96 s ends at 2 s, which makes 44 frames. The encoder is not drained here, since the next
    // source goes on in the same stream.
    return writeSlotsBefore(lastTime_ - origin_ + step_, error);
}

bool VideoConversion::finish(std::string& error) {
    // Posted behind the queued pictures, so the encoder gives up its last packets after them; the
    // general message is used only if writePackets left none.
    const auto drain = [this](std::string& failure) {
        if (encoder_.encode(true, packets_) && writePackets(failure) && writer_.finish()) return true;
        if (failure.empty()) failure = "cannot finish the converted video";
        return false;
    };
    return encoding_.post(drain, error) && encoding_.wait(error);
}

}  // namespace setup
