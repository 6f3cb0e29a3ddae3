// Sound speed and quality on the demo sound track: the ACM conversion, chunk
// by chunk as the streaming thread runs it, against FFmpeg's own decode and
// resample of the same data (a ratio, in one run), and the loop seam of the
// converted output against the steps within the track.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <win/msacm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "shell/media_track.h"
#include "sim/sim_machine.h"
#include "sound/sound_decoder.h"
#include "sound/sound_track.h"
#include "support/media_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

using Clock = std::chrono::steady_clock;

std::string demoSound() {
    std::string folder = mediaFixture("demo");
    return folder.empty() ? "" : folder + "/screen1.dat";
}

// The demo sound track opened and prepared as the session does it.
class OpenedDemoSound {
public:
    explicit OpenedDemoSound(const std::string& hostFile) {
        const auto folder = std::filesystem::path(sim_.driveFolder()) / "media";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(hostFile, folder / "screen1.wav", std::filesystem::copy_options::overwrite_existing);
        std::snprintf(track_.playPath, sizeof track_.playPath, "C:\\media\\screen1.wav");
        ready_ = openSoundTrack(&track_) == S_OK && prepareConversion() == S_OK;
    }
    ~OpenedDemoSound() {
        closeConversion();
        closeSoundTrack(&track_);
    }
    bool ready() const { return ready_; }

    // One pass over the whole data, appending the PCM when `out` is given.
    bool convertPass(std::vector<int16_t>* out) {
        do {
            if (convertNextChunk() != S_OK) return false;
            if (out) {
                const auto* pcm = reinterpret_cast<const int16_t*>(soundDecoder.convertedBuffer);
                out->insert(out->end(), pcm, pcm + soundDecoder.convertHeader.cbDstLengthUsed / 2);
            }
            advanceReadPosition();
        } while (soundDecoder.readPosition != 0);
        return true;
    }

private:
    platform::sim::SimMachine sim_;
    MediaTrack track_ = {};
    bool ready_ = false;
};

// FFmpeg's own way: demux, decode, resample to 16-bit stereo at `rate`.
bool ffmpegDecodePass(const std::string& hostFile, int rate, size_t& samples) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, hostFile.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    const int stream = ok ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    const AVCodec* decoder = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    ok = codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
         avcodec_open2(codec, decoder, nullptr) >= 0;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int16_t> out;
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    auto drain = [&]() {
        while (ok && avcodec_receive_frame(codec, frame) == 0) {
            if (!resampler) {
                ok = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &frame->ch_layout,
                                         static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                         nullptr) >= 0 &&
                     swr_init(resampler) >= 0;
                if (!ok) break;
            }
            const int room = swr_get_out_samples(resampler, frame->nb_samples);
            out.resize(static_cast<size_t>(room) * 2);
            uint8_t* target = reinterpret_cast<uint8_t*>(out.data());
            const int made = swr_convert(resampler, &target, room, const_cast<const uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            if (made > 0) samples += static_cast<size_t>(made) * 2;
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        drain();
    }
    if (ok) {
        avcodec_send_packet(codec, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

// Both ways, pass for pass in the same run; "ratio" is ACM time over
// FFmpeg time (at most 1.1 is the target).
void ConvertDemoTrackAgainstFfmpeg(benchmark::State& state) {
    const std::string file = demoSound();
    OpenedDemoSound sound(file);
    if (file.empty() || !sound.ready()) {
        state.SkipWithError("no demo sound track");
        return;
    }
    const int rate = int(soundDecoder.pcmFormat.nSamplesPerSec);
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        auto start = Clock::now();
        if (!sound.convertPass(nullptr)) state.SkipWithError("ACM conversion failed");
        ours += Clock::now() - start;
        size_t samples = 0;
        start = Clock::now();
        if (!ffmpegDecodePass(file, rate, samples)) state.SkipWithError("FFmpeg decode failed");
        theirs += Clock::now() - start;
        benchmark::DoNotOptimize(samples);
    }
    state.counters["acm_ms"] = std::chrono::duration<double, std::milli>(ours).count() / double(state.iterations());
    state.counters["ffmpeg_ms"] =
        std::chrono::duration<double, std::milli>(theirs).count() / double(state.iterations());
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}
BENCHMARK(ConvertDemoTrackAgainstFfmpeg)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int largestStep(const std::vector<int16_t>& pcm, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = from + 2; i < to; ++i) largest = std::max(largest, std::abs(int(pcm[i]) - int(pcm[i - 2])));
    return largest;
}

// Two passes back to back, as the streaming buffer receives them. "ratio" is
// the largest step across the seam (a few milliseconds either side) over the
// largest step anywhere within one pass (at most 2 is the target), and how
// long the output stays near silence there.
void LoopSeamStep(benchmark::State& state) {
    const std::string file = demoSound();
    OpenedDemoSound sound(file);
    if (file.empty() || !sound.ready()) {
        state.SkipWithError("no demo sound track");
        return;
    }
    double ratio = 0;
    for (auto _ : state) {
        std::vector<int16_t> pcm;
        if (!sound.convertPass(&pcm)) state.SkipWithError("ACM conversion failed");
        const size_t seam = pcm.size();
        if (!sound.convertPass(&pcm)) state.SkipWithError("ACM conversion failed");
        // 100 ms either side: past the codec's padding at the end and its
        // delay at the start, so both edges of any gap are in.
        const size_t around = 2 * soundDecoder.pcmFormat.nSamplesPerSec / 10;
        const int within = largestStep(pcm, 0, seam);
        const int atSeam = largestStep(pcm, seam - around, seam + around);
        ratio = within ? double(atSeam) / within : 0;
        state.counters["within"] = within;
        state.counters["at_seam"] = atSeam;
        size_t quiet = 0;
        for (size_t i = seam - around; i < seam + around; i += 2)
            if (std::abs(int(pcm[i])) < 8 && std::abs(int(pcm[i + 1])) < 8) ++quiet;
        state.counters["quiet_ms"] = 1000.0 * double(quiet) / soundDecoder.pcmFormat.nSamplesPerSec;
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(LoopSeamStep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
