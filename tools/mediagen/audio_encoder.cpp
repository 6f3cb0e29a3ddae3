#include "mediagen/audio_encoder.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

const AVCodec* findEncoder(AudioCodec codec) {
    switch (codec) {
    case AudioCodec::Mp3: return avcodec_find_encoder_by_name("libmp3lame");
    case AudioCodec::Adpcm: return avcodec_find_encoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    case AudioCodec::Pcm: return avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    }
    return nullptr;
}

// The encoder's first sample format that this generator can fill.
AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_FLTP) return *f;
    return AV_SAMPLE_FMT_NONE;
}

int16_t toS16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

void fillFrame(AVFrame* frame, const float* stereo, int count) {
    auto format = static_cast<AVSampleFormat>(frame->format);
    for (int i = 0; i < count; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            float v = stereo[2 * i + ch];
            if (format == AV_SAMPLE_FMT_S16)
                reinterpret_cast<int16_t*>(frame->data[0])[2 * i + ch] = toS16(v);
            else if (format == AV_SAMPLE_FMT_S16P)
                reinterpret_cast<int16_t*>(frame->data[ch])[i] = toS16(v);
            else
                reinterpret_cast<float*>(frame->data[ch])[i] = v;
        }
    }
}

}  // namespace

bool parseAudioCodec(const std::string& name, AudioCodec& codec) {
    if (name == "mp3") codec = AudioCodec::Mp3;
    else if (name == "adpcm") codec = AudioCodec::Adpcm;
    else if (name == "pcm") codec = AudioCodec::Pcm;
    else return false;
    return true;
}

AudioEncoder::~AudioEncoder() {
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

bool AudioEncoder::open(AudioCodec codec, int sampleRate) {
    const AVCodec* encoder = findEncoder(codec);
    if (!encoder) return false;
    context_ = avcodec_alloc_context3(encoder);
    packet_ = av_packet_alloc();
    if (!context_ || !packet_) return false;
    context_->sample_rate = sampleRate;
    context_->sample_fmt = pickSampleFormat(encoder);
    av_channel_layout_default(&context_->ch_layout, 2);
    context_->time_base = AVRational{1, sampleRate};
    context_->flags |= AV_CODEC_FLAG_BITEXACT;
    context_->thread_count = 1;
    if (codec == AudioCodec::Mp3) context_->bit_rate = 160000;
    return context_->sample_fmt != AV_SAMPLE_FMT_NONE && avcodec_open2(context_, encoder, nullptr) >= 0;
}

bool AudioEncoder::send(AVFrame* frame, std::vector<EncodedPacket>& out) {
    if (avcodec_send_frame(context_, frame) < 0) return false;
    return receivePackets(context_, packet_, KeyPackets::All, out);
}

bool AudioEncoder::encodeAll(const std::vector<float>& stereo, std::vector<EncodedPacket>& out) {
    // PCM takes any frame size; 1024 samples make 4 KiB chunks at 16-bit stereo.
    int frameSize = context_->frame_size > 0 ? context_->frame_size : 1024;
    bool fixedSize = !(context_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    AVFrame* frame = av_frame_alloc();
    if (!frame) return false;
    bool ok = true;
    int total = static_cast<int>(stereo.size() / 2);
    std::vector<float> tail;
    for (int at = 0; ok && at < total; at += frameSize) {
        int count = std::min(frameSize, total - at);
        const float* samples = stereo.data() + 2 * static_cast<size_t>(at);
        if (count < frameSize && fixedSize) {
            // The last frame of a fixed-size encoder is padded with silence.
            tail.assign(2 * static_cast<size_t>(frameSize), 0.0f);
            std::copy(samples, samples + 2 * count, tail.begin());
            samples = tail.data();
            count = frameSize;
        }
        av_frame_unref(frame);
        frame->format = context_->sample_fmt;
        frame->sample_rate = context_->sample_rate;
        frame->nb_samples = count;
        av_channel_layout_copy(&frame->ch_layout, &context_->ch_layout);
        frame->pts = at;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        if (ok) {
            fillFrame(frame, samples, count);
            ok = send(frame, out);
        }
    }
    av_frame_free(&frame);
    return ok && send(nullptr, out);
}

}  // namespace mediagen
