/*
 * Turns interleaved stereo floats into encoded packets through FFmpeg's libavcodec. open() must
 * succeed first, since it creates the codec context and settles the frame size. encode() then
 * gathers samples in pending_ and sends a frame whenever one is full, and finish() sends the
 * remainder and flushes the encoder. Each frame is converted to the sample format chosen at open
 * and stamped with a running sample count, and packets are appended to the caller's vector.
 */
#include "mediagen/audio_encoder.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

const AVCodec* findEncoder(AudioCodec codec) {
    switch (codec) {
    // Looked up by library name, so the result is null when FFmpeg was built without that library;
    // open() then returns false.
    case AudioCodec::Mp3: return avcodec_find_encoder_by_name("libmp3lame");
    case AudioCodec::Mp2: return avcodec_find_encoder(AV_CODEC_ID_MP2);
    case AudioCodec::Adpcm: return avcodec_find_encoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    case AudioCodec::MsAdpcm: return avcodec_find_encoder(AV_CODEC_ID_ADPCM_MS);
    case AudioCodec::Gsm: return avcodec_find_encoder_by_name("libgsm_ms");
    case AudioCodec::Alaw: return avcodec_find_encoder(AV_CODEC_ID_PCM_ALAW);
    case AudioCodec::Mulaw: return avcodec_find_encoder(AV_CODEC_ID_PCM_MULAW);
    case AudioCodec::Float: return avcodec_find_encoder(AV_CODEC_ID_PCM_F32LE);
    case AudioCodec::Pcm: return avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    case AudioCodec::Pcm8: return avcodec_find_encoder(AV_CODEC_ID_PCM_U8);
    }
    return nullptr;
}

// The encoder's first sample format that this generator can fill.
AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    // The encoder's own order decides among the formats putSample can write. A missing list or one
    // without a match gives NONE, which open() rejects.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_FLTP ||
            *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_U8)
            return *f;
    return AV_SAMPLE_FMT_NONE;
}

// Clamping comes first so that the cast cannot overflow. The scale is symmetric: 1.0 gives 32767
// and -1.0 gives -32767.
int16_t toS16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// One sample in the frame's format at (frame index, channel).
void putSample(AVFrame* frame, int i, int ch, float v) {
    const int channels = frame->ch_layout.nb_channels;
    // Index for interleaved formats, where channels alternate in one plane: frame 3, channel 1 of
    // stereo is element 7. The planar formats use one plane per channel and index it by i alone.
    const size_t at = static_cast<size_t>(i) * channels + ch;
    switch (static_cast<AVSampleFormat>(frame->format)) {
    case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*>(frame->data[0])[at] = toS16(v); break;
    case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(frame->data[ch])[i] = toS16(v); break;
    case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->data[0])[at] = v; break;
    // Unsigned 8-bit audio is centred on 128: silence gives 128, 1.0 gives 127 + 128 = 255 and
    // -1.0 gives -128 + 128 = 0.
    case AV_SAMPLE_FMT_U8: frame->data[0][at] = static_cast<uint8_t>((toS16(v) >> 8) + 128); break;
    // Planar float, the one format left of those pickSampleFormat returns. Float samples are
    // stored without clamping.
    default: reinterpret_cast<float*>(frame->data[ch])[i] = v; break;
    }
}

void fillFrame(AVFrame* frame, const float* stereo, int count) {
    const bool mono = frame->ch_layout.nb_channels == 1;
    for (int i = 0; i < count; ++i) {
        if (mono) {
            // The average of both channels, so the mono sum cannot exceed the louder input.
            putSample(frame, i, 0, 0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
            continue;
        }
        for (int ch = 0; ch < 2; ++ch) putSample(frame, i, ch, stereo[2 * i + ch]);
    }
}

}  // namespace

bool parseAudioCodec(const std::string& name, AudioCodec& codec) {
    static const struct {
        const char* name;
        AudioCodec codec;
    } names[] = {{"mp3", AudioCodec::Mp3},     {"mp2", AudioCodec::Mp2},     {"adpcm", AudioCodec::Adpcm},
                 {"msadpcm", AudioCodec::MsAdpcm}, {"gsm", AudioCodec::Gsm},  {"alaw", AudioCodec::Alaw},
                 {"mulaw", AudioCodec::Mulaw}, {"float", AudioCodec::Float}, {"pcm", AudioCodec::Pcm},
                 {"pcm8", AudioCodec::Pcm8}};
    for (const auto& entry : names) {
        if (name != entry.name) continue;
        codec = entry.codec;
        return true;
    }
    // An unknown name leaves the caller's codec untouched.
    return false;
}

// The FFmpeg free functions accept null pointers, so this also works after an open() that failed
// halfway.
AudioEncoder::~AudioEncoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

bool AudioEncoder::open(AudioCodec codec, int sampleRate, int channels) {
    const AVCodec* encoder = findEncoder(codec);
    if (!encoder) return false;
    context_ = avcodec_alloc_context3(encoder);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!context_ || !packet_ || !frame_) return false;
    context_->sample_rate = sampleRate;
    context_->sample_fmt = pickSampleFormat(encoder);
    av_channel_layout_default(&context_->ch_layout, channels);
    // One tick per sample, which lets nextPts_ be a plain count of samples.
    context_->time_base = AVRational{1, sampleRate};
    // Bit-exact mode and a single thread keep the output the same from run to run.
    context_->flags |= AV_CODEC_FLAG_BITEXACT;
    context_->thread_count = 1;
    if (codec == AudioCodec::Mp3) context_->bit_rate = 160000;
    if (codec == AudioCodec::Mp2) context_->bit_rate = 192000;
    if (context_->sample_fmt == AV_SAMPLE_FMT_NONE || avcodec_open2(context_, encoder, nullptr) < 0) return false;
    // PCM takes any frame size; 1024 samples make 4 KiB chunks at 16-bit stereo.
    frameSize_ = context_->frame_size > 0 ? context_->frame_size : 1024;
    fixedSize_ = !(context_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    return true;
}

// A null frame tells the encoder that the input has ended, so the packets it still holds come out.
bool AudioEncoder::send(AVFrame* frame, std::vector<EncodedPacket>& out) {
    if (avcodec_send_frame(context_, frame) < 0) return false;
    return receivePackets(context_, packet_, KeyPackets::All, out);
}

// Sends what is pending as one frame; the last frame of a fixed-size
// encoder is padded with silence.
bool AudioEncoder::sendPending(std::vector<EncodedPacket>& out) {
    int count = static_cast<int>(pending_.size() / 2);
    if (count == 0) return true;
    // With a frame size of 1152 and 500 frames pending, the buffer grows to 2304 floats, the last
    // 652 frames being silence. Encoders that take variable sizes get the short frame as it is.
    if (count < frameSize_ && fixedSize_) {
        pending_.resize(2 * static_cast<size_t>(frameSize_), 0.0f);
        count = frameSize_;
    }
    // This drops the previous buffer and resets the fields, so format, rate, count and layout must
    // all be set again before av_frame_get_buffer can size the new one.
    av_frame_unref(frame_);
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    frame_->nb_samples = count;
    av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    frame_->pts = nextPts_;
    if (av_frame_get_buffer(frame_, 0) < 0) return false;
    fillFrame(frame_, pending_.data(), count);
    nextPts_ += count;
    pending_.clear();
    return send(frame_, out);
}

bool AudioEncoder::encode(const float* stereo, size_t frames, std::vector<EncodedPacket>& out) {
    // Counts the caller's frames only; the silence added by sendPending is not included.
    framesIn_ += static_cast<int64_t>(frames);
    const size_t whole = 2 * static_cast<size_t>(frameSize_);
    for (size_t at = 0; at < 2 * frames;) {
        // Takes no more than the pending frame still needs. At a frame size of 1024 a frame is
        // 2048 floats, so with 2000 pending just 48 are taken. pending_ is therefore never left
        // full between calls.
        const size_t take = std::min(whole - pending_.size(), 2 * frames - at);
        pending_.insert(pending_.end(), stereo + at, stereo + at + take);
        at += take;
        if (pending_.size() == whole && !sendPending(out)) return false;
    }
    return true;
}

// The remainder must go in before the null frame, since the encoder accepts no more input once
// flushing has begun.
bool AudioEncoder::finish(std::vector<EncodedPacket>& out) { return sendPending(out) && send(nullptr, out); }

bool AudioEncoder::encodeAll(const std::vector<float>& stereo, std::vector<EncodedPacket>& out) {
    return encode(stereo.data(), stereo.size() / 2, out) && finish(out);
}

}  // namespace mediagen
