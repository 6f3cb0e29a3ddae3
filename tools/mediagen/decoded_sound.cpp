// A sound track decoded by FFmpeg to raw 16-bit stereo PCM: the reference
// that the desktop tests hold what the saver played against.
#include <cstdio>
#include <vector>

#include "mediagen/ffmpeg.h"
#include "mediagen/kinds.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace mediagen {

namespace {

struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::FILE* out = nullptr;
    ~Decoding() {
        if (out) std::fclose(out);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool writeResampled(Decoding& d, const AVFrame* frame, int rate) {
    if (!d.resampler) {
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        if (swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, rate,
                                const_cast<AVChannelLayout*>(&frame->ch_layout),
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(d.resampler) < 0)
            return false;
    }
    const int room = swr_get_out_samples(d.resampler, frame->nb_samples);
    std::vector<int16_t> samples(static_cast<size_t>(room) * 2);
    uint8_t* target = reinterpret_cast<uint8_t*>(samples.data());
    const int made = swr_convert(d.resampler, &target, room, const_cast<const uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    if (made < 0) return false;
    return std::fwrite(samples.data(), 4, static_cast<size_t>(made), d.out) == static_cast<size_t>(made);
}

bool receiveAll(Decoding& d, int rate) {
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
        const bool written = writeResampled(d, d.frame, rate);
        av_frame_unref(d.frame);
        if (!written) return false;
    }
    return true;
}

}  // namespace

bool writeDecodedSound(const std::string& path, const std::string& source, int rate) {
    Decoding d;
    if (avformat_open_input(&d.format, source.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0)
        return false;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodec* decoder = avcodec_find_decoder(d.format->streams[stream]->codecpar->codec_id);
    d.codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!d.codec || avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0)
        return false;
    d.out = std::fopen(path.c_str(), "wb");
    if (!d.out) return false;
    while (av_read_frame(d.format, d.packet) >= 0) {
        const bool ours = d.packet->stream_index == stream;
        if (ours) avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
        if (ours && !receiveAll(d, rate)) return false;
    }
    avcodec_send_packet(d.codec, nullptr);
    return receiveAll(d, rate);
}

}  // namespace mediagen
