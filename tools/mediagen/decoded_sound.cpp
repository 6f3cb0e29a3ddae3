/*
 * Turns a sound file into interleaved 16-bit samples in one vector, and can dump them raw to disk.
 * decodeSound feeds packets to the decoder, receive drains the frames they yield, and resample
 * appends the converted samples. At the end of the file the same path runs with nothing to feed: a
 * null packet empties the decoder, then a null frame empties the resampler.
 */
#include "mediagen/decoded_sound.h"

#include <cstdio>

#include "mediagen/ffmpeg.h"
#include "mediagen/kinds.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace mediagen {

namespace {

// Owns the FFmpeg objects of one decode, so that each early return in decodeSound releases
// whatever was made up to then.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Decoding() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// The resampler is built from the first decoded frame, which carries the actual sample format,
// layout and rate. A null frame flushes it, so that call is allowed only once a frame has been
// through.
bool resample(Decoding& d, const AVFrame* frame, int rate, int channels, std::vector<int16_t>& out) {
    if (!d.resampler) {
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, channels);
        if (swr_alloc_set_opts2(&d.resampler, &layout, AV_SAMPLE_FMT_S16, rate,
                                const_cast<AVChannelLayout*>(&frame->ch_layout),
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(d.resampler) < 0)
            return false;
    }
    // An upper bound per channel, counting samples the resampler still holds back. With 2
    // channels, a room of 1040 and 1000 made, out grows by 2080 values and is then cut back to
    // 2000 new ones.
    const int room = swr_get_out_samples(d.resampler, frame ? frame->nb_samples : 0);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(room) * channels);
    uint8_t* target = reinterpret_cast<uint8_t*>(out.data() + at);
    const int made = frame ? swr_convert(d.resampler, &target, room, const_cast<const uint8_t**>(frame->extended_data),
                                         frame->nb_samples)
                           : swr_convert(d.resampler, &target, room, nullptr, 0);
    if (made < 0) return false;
    out.resize(at + static_cast<size_t>(made) * channels);
    return true;
}

bool receive(Decoding& d, int rate, int channels, std::vector<int16_t>& out) {
    // Any non-zero result ends the loop, so false from here means only that a conversion failed.
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
        const bool ok = resample(d, d.frame, rate, channels, out);
        av_frame_unref(d.frame);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::vector<int16_t> decodeSound(const std::string& source, int rate, int channels) {
    Decoding d;
    std::vector<int16_t> out;
    if (avformat_open_input(&d.format, source.c_str(), nullptr, nullptr) < 0) return {};
    if (avformat_find_stream_info(d.format, nullptr) < 0) return {};
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) return {};
    const AVCodec* decoder = avcodec_find_decoder(d.format->streams[stream]->codecpar->codec_id);
    d.codec = avcodec_alloc_context3(decoder);
    if (!decoder || !d.codec || avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0)
        return {};
    while (av_read_frame(d.format, d.packet) >= 0) {
        const bool ours = d.packet->stream_index == stream;
        if (ours) avcodec_send_packet(d.codec, d.packet);  // a damaged packet is skipped, as the ACM skips it
        av_packet_unref(d.packet);
        // Draining after each packet leaves the decoder ready to accept the next one.
        if (ours && !receive(d, rate, channels, out)) return {};
    }
    avcodec_send_packet(d.codec, nullptr);
    if (!receive(d, rate, channels, out)) return {};
    // Without a resampler no frame ever came out, and the result stays empty.
    if (d.resampler && !resample(d, nullptr, rate, channels, out)) return {};
    return out;
}

bool writeDecodedSound(const std::string& path, const std::string& source, int rate) {
    const std::vector<int16_t> samples = decodeSound(source, rate, 2);
    if (samples.empty()) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(samples.data(), sizeof(int16_t), samples.size(), out) == samples.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors from the last buffered bytes.
    return std::fclose(out) == 0 && written;
}

}  // namespace mediagen
