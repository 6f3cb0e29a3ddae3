/*
 * Builds small media files by driving FFmpeg's encoders and muxers directly, with content a test
 * can recognise after conversion. An Output holds one file being written: streams are added, the
 * header is written, raw frames are sent through their encoder, and the end flushes the encoders
 * and writes the trailer, in that order. The writers for video and sound differ in how they fill
 * the frames, either with painted planes or with sine samples, and in the timestamps they give
 * them. The colour patches take another path and are made by running the ffmpeg program.
 */
#include "convert/source_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "mediagen/ffmpeg.h"

extern "C" {
#include <libavutil/display.h>
}
#include "mediagen/frame_pattern.h"

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr int soundRate = 48000;

// One file being written. The destructor releases whatever has been stored so far, so a writer may
// return early after a failed step. The packet is shared by all streams, and the frame is used for
// sound only; pictures have a frame of their own.
struct Output {
    AVFormatContext* format = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    struct Stream {
        AVCodecContext* codec = nullptr;
        AVStream* stream = nullptr;
    };
    std::vector<Stream> streams;
    // When true, the muxer holds packets back and orders them by time across the streams; when
    // false, they land in the file in the order they are sent.
    bool interleave = true;
    ~Output() {
        for (Stream& s : streams) avcodec_free_context(&s.codec);
        // The file handle hangs on the format context, so it must be closed before that context is
        // freed. The AVStream pointers belong to the context too and are not freed one by one.
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool open(const std::string& path) {
        return avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) >= 0 &&
               avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    }
    // Returns the stream's index for send(), or -1. The settings are applied between allocating
    // and opening the encoder, because size, format and time base must be known when it opens.
    int add(const char* name, const std::function<void(AVCodecContext*)>& configure) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec) {
            std::fprintf(stderr, "no encoder %s in this FFmpeg\n", name);
            return -1;
        }
        Stream s;
        s.codec = avcodec_alloc_context3(codec);
        configure(s.codec);
        // Containers such as MP4 keep the codec's headers once, outside the packets. The encoder
        // has to be told before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(s.codec, codec, nullptr) < 0) return -1;
        s.stream = avformat_new_stream(format, nullptr);
        // Copied after opening, so that headers the encoder produced while opening reach the
        // container.
        avcodec_parameters_from_context(s.stream->codecpar, s.codec);
        // Only a wish: writing the header may replace it with the container's own unit, which is
        // why send() rescales each packet.
        s.stream->time_base = s.codec->time_base;
        streams.push_back(s);
        return static_cast<int>(streams.size()) - 1;
    }
    // One frame in may give no packet or several out, hence the loop. A null input tells the
    // encoder that no more frames come and drains what it still holds.
    bool send(int index, AVFrame* input) {
        Stream& s = streams[index];
        if (avcodec_send_frame(s.codec, input) < 0) return false;
        while (avcodec_receive_packet(s.codec, packet) >= 0) {
            // From the encoder's ticks to the container's. In Matroska, which counts milliseconds,
            // picture 1 at 22 fps goes from 1 to 45.
            av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
            packet->stream_index = s.stream->index;
            if ((interleave ? av_interleaved_write_frame(format, packet) : av_write_frame(format, packet)) < 0)
                return false;
        }
        return true;
    }
    bool start() { return avformat_write_header(format, nullptr) >= 0; }
    // Encoders may still hold delayed frames, so each is drained before the trailer; the last
    // pictures or samples could otherwise be missing.
    bool end() {
        for (size_t i = 0; i < streams.size(); ++i)
            if (!send(static_cast<int>(i), nullptr)) return false;
        return av_write_trailer(format) >= 0;
    }
};

// Sets the samples from x0 up to but not including x1, and likewise for y, in the plane's own
// coordinates. Nothing is clipped, so the caller keeps the rectangle inside the plane. Rows are
// linesize apart, which may be more than the picture's width.
void fill(AVFrame* picture, int plane, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y < y1; ++y)
        std::memset(picture->data[plane] + static_cast<size_t>(y) * picture->linesize[plane] + x0, value, x1 - x0);
}

// Paints in layers: red everywhere, then the number's cells in luma, then neutral chroma over the
// pattern. The chroma planes have half the size, so coordinates are halved: a pattern at x 186 and
// 270 wide covers chroma columns 93 to 227. Even positions and sizes keep the two aligned.
void paint(AVFrame* picture, const SourceVideo& v, int number) {
    const int pw = v.patternWidth ? v.patternWidth : v.width, ph = v.patternWidth ? v.patternHeight : v.height;
    // Red outside the pattern (limited-range BT.601).
    fill(picture, 0, 0, 0, v.width, v.height, 81);
    fill(picture, 1, 0, 0, v.width / 2, v.height / 2, 90);
    fill(picture, 2, 0, 0, v.width / 2, v.height / 2, 240);
    const uint32_t bits = mediagen::patternBits(static_cast<uint32_t>(number));
    for (int cell = 0; cell < mediagen::patternCells; ++cell) {
        const mediagen::CellRect r = mediagen::patternCell(cell, pw, ph);
        // A set bit gives a white cell and a clear one a black cell, at the limits of
        // limited-range luma.
        fill(picture, 0, v.patternX + r.x0, v.patternY + r.y0, v.patternX + r.x1, v.patternY + r.y1,
             (bits >> cell) & 1 ? 235 : 16);
    }
    // 128 means no colour; without it the cells would keep the red tint painted above.
    fill(picture, 1, v.patternX / 2, v.patternY / 2, (v.patternX + pw) / 2, (v.patternY + ph) / 2, 128);
    fill(picture, 2, v.patternX / 2, v.patternY / 2, (v.patternX + pw) / 2, (v.patternY + ph) / 2, 128);
}

int addTone(Output& out, const char* encoder) {
    return out.add(encoder, [](AVCodecContext* c) {
        c->sample_rate = soundRate;
        av_channel_layout_default(&c->ch_layout, 2);
        // Takes the first sample format the encoder lists; writeTone() then writes its samples in
        // that layout.
        c->sample_fmt = c->codec->sample_fmts ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        // One tick per sample, so a sound frame's timestamp is simply its first sample's number.
        c->time_base = AVRational{1, soundRate};
        c->bit_rate = 128000;
    });
}

// Tone samples from `at` up to `until` (frames), in frames of the encoder's size.
bool writeTone(Output& out, int index, double hz, int64_t& at, int64_t until) {
    // Only whole frames are written, so `at` may end beyond `until`, and the next call goes on
    // from there. With 1024 samples a frame and `until` at 2181, three frames bring `at` to 3072;
    // a following call up to 4363 adds two more.
    AVCodecContext* c = out.streams[index].codec;
    const int size = c->frame_size > 0 ? c->frame_size : 1024;
    while (at < until) {
        // Each round takes a new buffer, as the encoder may still refer to the last one.
        // Unreferencing also resets the fields, so they are all set again.
        av_frame_unref(out.frame);
        out.frame->format = c->sample_fmt;
        out.frame->sample_rate = soundRate;
        out.frame->nb_samples = size;
        av_channel_layout_copy(&out.frame->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(out.frame, 0) < 0) return false;
        for (int i = 0; i < size; ++i) {
            // The phase comes from the absolute sample number, so the tone runs on smoothly across
            // frames and calls. Half amplitude leaves headroom in the integer formats.
            const double v = 0.5 * std::sin(twoPi * hz * static_cast<double>(at + i) / soundRate);
            for (int ch = 0; ch < 2; ++ch) {
                // Planar formats have a plane for each channel; packed ones alternate left and
                // right in the first plane, hence 2 * i + ch.
                switch (c->sample_fmt) {
                case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(out.frame->data[ch])[i] = static_cast<float>(v); break;
                case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*>(out.frame->data[0])[2 * i + ch] = int16_t(v * 32767); break;
                case AV_SAMPLE_FMT_S32: reinterpret_cast<int32_t*>(out.frame->data[0])[2 * i + ch] = int32_t(v * 2147483647.0); break;
                case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(out.frame->data[ch])[i] = int16_t(v * 32767); break;
                default: reinterpret_cast<float*>(out.frame->data[0])[2 * i + ch] = static_cast<float>(v); break;
                }
            }
        }
        out.frame->pts = at;
        at += size;
        if (!out.send(index, out.frame)) return false;
    }
    return true;
}

}  // namespace

bool writeSourceVideo(const std::string& path, const SourceVideo& v) {
    Output out;
    if (!out.open(path)) return false;
    const int video = out.add(v.encoder.c_str(), [&](AVCodecContext* c) {
        c->width = v.width;
        c->height = v.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        if (v.sarNum > 0 && v.sarDen > 0) c->sample_aspect_ratio = AVRational{v.sarNum, v.sarDen};
        // One tick per picture, so the picture's number serves as its timestamp.
        c->time_base = AVRational{1, v.fps};
        c->framerate = AVRational{v.fps, 1};
        c->gop_size = v.fps;
        c->bit_rate = 2000000;
        // The preset belongs to x264, the other two options to libvpx. An encoder without an
        // option refuses it, and that result is ignored, so one set of calls serves both.
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set(c->priv_data, "cpu-used", "8", 0);
    });
    if (video >= 0 && v.rotation != 0) {
        // Nine 32-bit integers, attached before the header is written so that the container can
        // store the turn.
        uint8_t* matrix = av_stream_new_side_data(out.streams[video].stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4);
        if (!matrix) return false;
        // The setter takes the angle clockwise; the matrix reads back counter-clockwise.
        av_display_rotation_set(reinterpret_cast<int32_t*>(matrix), -v.rotation);
    }
    // -2 stands for a stream that was not asked for, -1 for one that could not be added; only the
    // latter makes the function fail below.
    const int audio = v.audioEncoder.empty() ? -2 : addTone(out, v.audioEncoder.c_str());
    const int second = v.audioEncoder.empty() || v.secondToneHz <= 0 ? -2 : addTone(out, v.audioEncoder.c_str());
    if (video < 0 || audio == -1 || second == -1) return false;
    if (second >= 0) {
        out.streams[audio].stream->disposition = 0;
        out.streams[second].stream->disposition = AV_DISPOSITION_DEFAULT;
    }
    if (!out.start()) return false;
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = v.width;
    picture->height = v.height;
    bool ok = av_frame_get_buffer(picture, 0) >= 0;
    const int frames = static_cast<int>(std::lround(v.seconds * v.fps));
    // Sound stamps count from the first picture.
    const auto soundFrom = static_cast<int64_t>(std::llround(v.audioDelay * soundRate));
    // With 4 s of pictures, a delay of 2 s and 2 s of sound, the samples run from 96000 to 192000.
    const int64_t soundUntil =
        soundFrom + static_cast<int64_t>(std::llround((v.audioSeconds < 0 ? v.seconds : v.audioSeconds) * soundRate));
    int64_t soundAt = soundFrom, secondAt = soundFrom;
    // Brings both tones up to a moment, capped at the sound's end. Before a delayed start the loop
    // in writeTone() has nothing to do, so the delay is a gap in the timestamps, not written
    // silence.
    const auto writeSound = [&](int64_t until) {
        until = std::min(until, soundUntil);
        return (audio < 0 || writeTone(out, audio, v.toneHz, soundAt, until)) &&
               (second < 0 || writeTone(out, second, v.secondToneHz, secondAt, until));
    };
    out.interleave = !v.soundFirst;
    // After this, the calls between the pictures find the sound already complete and add nothing.
    if (v.soundFirst) ok = ok && writeSound(soundUntil);
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still refer to the previous picture; this copies the buffer if so,
        // before it is painted over.
        ok = av_frame_make_writable(picture) >= 0;
        paint(picture, v, i);
        picture->pts = i;
        // The sound follows up to the end of this picture, sample 2181 after the first one at 22
        // fps, so both streams advance together.
        ok = ok && out.send(video, picture) && writeSound((i + 1) * int64_t(soundRate) / v.fps);
    }
    av_frame_free(&picture);
    // Sound that outlasts the pictures is written here, before the encoders are drained.
    return ok && writeSound(soundUntil) && out.end();
}

bool writeSourceSound(const std::string& path, const SourceSound& s) {
    Output out;
    if (!out.open(path)) return false;
    const int audio = addTone(out, s.encoder.c_str());
    if (audio < 0 || !out.start()) return false;
    int64_t at = 0;
    return writeTone(out, audio, s.toneHz, at, static_cast<int64_t>(s.seconds * soundRate)) && out.end();
}

bool writeInterlacedVideo(const std::string& path, const InterlacedVideo& v) {
    constexpr int width = 720, height = 576, fps = 25;
    Output out;
    if (!out.open(path)) return false;
    const int video = out.add("libx264", [&](AVCodecContext* c) {
        c->width = width;
        c->height = height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->sample_aspect_ratio = AVRational{1, 1};
        c->time_base = AVRational{1, fps};
        c->framerate = AVRational{fps, 1};
        c->gop_size = fps;
        c->bit_rate = 4000000;
        c->field_order = AV_FIELD_TT;
        c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    });
    if (video < 0 || !out.start()) return false;
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    bool ok = av_frame_get_buffer(picture, 0) >= 0;
    const int frames = static_cast<int>(std::lround(v.seconds * fps));
    for (int i = 0; ok && i < frames; ++i) {
        ok = av_frame_make_writable(picture) >= 0;
        fill(picture, 0, 0, 0, width, height, 16);
        fill(picture, 1, 0, 0, width / 2, height / 2, 128);
        fill(picture, 2, 0, 0, width / 2, height / 2, 128);
        for (int y = 0; y < height; ++y) {
            // Fields are numbered in time: frame 3 holds field 6 in its even rows and field 7 in
            // its odd ones.
            const int field = 2 * i + (y & 1);  // the top field (even rows) first
            // With a step of 24 and a bar of 120, frame 0 has the bar at 40 in even rows and 64 in
            // odd ones. The modulus of 600 keeps it whole within the row: field 24 would start at
            // 616 and wraps to 16. The bar must be narrower than the picture.
            const int x = (40 + field * v.step) % (width - v.barWidth);
            std::memset(picture->data[0] + static_cast<size_t>(y) * picture->linesize[0] + x, 235, v.barWidth);
        }
        picture->interlaced_frame = 1;
        picture->top_field_first = 1;
        picture->pts = i;
        ok = ok && out.send(video, picture);
    }
    av_frame_free(&picture);
    return ok && out.end();
}

bool writeColourPatches(const std::string& path, const std::string& hdrTransfer) {
    const std::string patches =
        "color=c=0xC03030:s=320x240:r=22:d=1,drawbox=x=160:y=0:w=160:h=240:color=0x30B030:t=fill";
    std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i '" + patches + "' ";
    if (hdrTransfer.empty()) {
        command += "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 "
                   "-colorspace bt709 ";
    } else {
        // The filter converts the samples, while the colour options after it only label the
        // stream; both take the same transfer, so they have to change together.
        command += "-vf 'zscale=tin=bt709:min=bt709:pin=bt709:t=" + hdrTransfer +
                   ":p=bt2020:m=bt2020nc:npl=100,format=yuv420p10le' -c:v libx265 -preset ultrafast "
                   "-x265-params log-level=error -color_primaries bt2020 -color_trc " +
                   hdrTransfer + " -colorspace bt2020nc ";
    }
    command += "'" + path + "'";
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}
