// Media speed: DrawDibDraw of the 800x600 frame against a plain copy of its
// result, sequential AVIStreamGetFrame against FFmpeg's own decode and
// conversion of the same frames, and the fetch at the loop's seam against
// the ordinary fetch.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sim/sim_machine.h"
#include "support/media_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int frameWidth = 800;
constexpr int frameHeight = 600;

// An empty result means that the fixture is absent; callers test for it and skip their run or
// return early.
std::string demoVideo() {
    std::string folder = mediaFixture("demo");
    return folder.empty() ? "" : folder + "/screen0.dat";
}

// Builds a packed DIB: the header with the pixels right behind it. A row of 800 x 3 = 2400 bytes
// is already a multiple of 4, so the rows need no padding.
std::vector<uint8_t> gradientDib() {
    const int stride = frameWidth * 3;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * frameHeight);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = frameWidth;
    h.biHeight = frameHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(stride * frameHeight);
    std::memcpy(dib.data(), &h, sizeof h);
    // The cast wraps modulo 256, which makes a repeating pattern: the first pixel byte, at i = 40,
    // is 280 - 256 = 24.
    for (size_t i = sizeof h; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>(i * 7);
    return dib;
}

void DrawDibDraw800x600OntoA32BitDc(benchmark::State& state) {
    platform::sim::SimMachine sim;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = frameWidth;
    // A negative height makes the target's rows run top-down, while the source from gradientDib
    // has a positive height and runs bottom-up. The draw therefore flips the rows as well as
    // widening 24 bits to 32.
    info.bmiHeader.biHeight = -frameHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The DC's first bitmap is kept so that it can be selected back before the cleanup; a bitmap
    // still selected into a DC must not be deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<uint8_t> dib = gradientDib();
    HDRAWDIB hdd = DrawDibOpen();
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    for (auto _ : state) {
        // The null pixel pointer relies on gradientDib's layout, where the pixels follow the
        // header directly.
        if (!DrawDibDraw(hdd, dc, 0, 0, frameWidth, frameHeight, header, nullptr, 0, 0, -1, -1, 0)) {
            state.SkipWithError("DrawDibDraw failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    // Counts the 1920000 bytes written per frame, not the 1440000 read, so the rate compares
    // directly with MemcpyOfThe32BitFrame.
    state.SetBytesProcessed(state.iterations() * frameWidth * frameHeight * 4);
    DrawDibClose(hdd);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(DrawDibDraw800x600OntoA32BitDc);

void MemcpyOfThe32BitFrame(benchmark::State& state) {
    std::vector<uint8_t> from(frameWidth * frameHeight * 4, 1), to(frameWidth * frameHeight * 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(to.size()));
}
BENCHMARK(MemcpyOfThe32BitFrame);

// The demo video opened through the AVIFile layer on a sim machine.
struct AviVideo {
    // Each failure returns early and leaves the later handles null, so a non-null frames tells the
    // benchmarks that all the steps worked. The file has to be copied to the sim's drive first,
    // because AVIFileOpenA is given a C: path.
    AviVideo() {
        std::string file = demoVideo();
        if (file.empty()) return;
        std::filesystem::copy_file(file, std::filesystem::path(sim.driveFolder()) / "video.avi");
        AVIFileInit();
        if (AVIFileOpenA(&avi, "C:\\video.avi", OF_READ, nullptr) != 0) return;
        if (AVIFileGetStream(avi, &stream, streamtypeVIDEO, 0) != 0) return;
        length = AVIStreamLength(stream);
        frames = AVIStreamGetFrameOpen(stream, nullptr);
    }
    // Releases in the reverse order of opening: the frame getter, then its stream, then the file.
    // The null checks cover a constructor that stopped early.
    ~AviVideo() {
        if (frames) AVIStreamGetFrameClose(frames);
        if (stream) AVIStreamRelease(stream);
        if (avi) AVIFileRelease(avi);
        AVIFileExit();
    }
    // As a member, the sim machine exists before the constructor's body runs and outlives the
    // destructor's body, so the AVIFile calls in both have it in place.
    platform::sim::SimMachine sim;
    PAVIFILE avi = nullptr;
    PAVISTREAM stream = nullptr;
    PGETFRAME frames = nullptr;
    LONG length = 0;
};

void SequentialGetFrame(benchmark::State& state) {
    AviVideo video;
    if (!video.frames) {
        state.SkipWithError("no demo video");
        return;
    }
    LONG position = 0;
    for (auto _ : state) {
        // Steps before fetching, so the first fetch is frame 1 and frame 0 comes after the last:
        // with a length of 10 the order is 1 to 9, then 0.
        position = (position + 1) % video.length;
        void* frame = AVIStreamGetFrame(video.frames, position);
        if (!frame) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(SequentialGetFrame)->Unit(benchmark::kMillisecond);

// The same frames with FFmpeg alone: demux, decode, convert to BGR24.
void FfmpegDecodeAndConvert(benchmark::State& state) {
    std::string file = demoVideo();
    AVFormatContext* format = nullptr;
    if (file.empty() || avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) {
        state.SkipWithError("no demo video");
        return;
    }
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[0]->codecpar);
    // Keeps the decode on one thread; it has to be set before avcodec_open2 to take effect.
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> bgr(frameWidth * frameHeight * 3);
    for (auto _ : state) {
        bool got = false;
        while (!got) {
            // Asks for a finished frame first and feeds a packet only when the decoder has none to
            // give, since one packet need not yield one frame. Each benchmark iteration ends with
            // exactly one converted frame.
            if (avcodec_receive_frame(context, frame) == 0) {
                // Creates the scaler on the first frame, when the pointer is null, and reuses it
                // while size and format stay the same.
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                // Writes the picture bottom-up, as a DIB stores it: the target starts at the last
                // row, byte 599 x 2400 = 1437600, and the negative stride steps back to byte 0.
                uint8_t* target[4] = {bgr.data() + (frameHeight - 1) * frameWidth * 3};
                int stride[4] = {-frameWidth * 3};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
                got = true;
            } else if (av_read_frame(format, packet) >= 0) {
                avcodec_send_packet(context, packet);
                av_packet_unref(packet);
            } else {
                // At the end of the file, goes back to the start so the loop can run for any
                // number of iterations. The flush clears the decoder's state, which belongs to the
                // old position.
                av_seek_frame(format, 0, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(context);
            }
        }
        benchmark::DoNotOptimize(bgr.data());
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}
BENCHMARK(FfmpegDecodeAndConvert)->Unit(benchmark::kMillisecond);

// The demo video's key frames, from FFmpeg's reading of its index.
std::vector<bool> keyFrames(LONG length) {
    // Starts with all flags false, which is also the result if the video can't be opened;
    // LoopSeamFetch then has no key frames to set apart.
    std::vector<bool> keys(static_cast<size_t>(length), false);
    AVFormatContext* format = nullptr;
    std::string file = demoVideo();
    if (file.empty() || avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return keys;
    avformat_find_stream_info(format, nullptr);
    AVStream* stream = format->streams[0];
    // The loop ends at the first null entry. Timestamps serve as frame numbers here, and the range
    // test keeps them inside the vector.
    for (int i = 0; const AVIndexEntry* entry = avformat_index_get_entry(stream, i); ++i)
        if ((entry->flags & AVINDEX_KEYFRAME) && entry->timestamp >= 0 && entry->timestamp < length)
            keys[static_cast<size_t>(entry->timestamp)] = true;
    avformat_close_input(&format);
    return keys;
}

// Plays whole loops as the player does (start + 1 first) and times every
// fetch: the seam (the return to the start), the one after it, the key
// frames inside the loop, and the median of the others.
void LoopSeamFetch(benchmark::State& state) {
    AviVideo video;
    if (!video.frames) {
        state.SkipWithError("no demo video");
        return;
    }
    std::vector<bool> keys = keyFrames(video.length);
    std::vector<double> ordinary, seam, afterSeam, keyFetches;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Runs from 1 to length, so the modulo puts frame 0 last: with 300 frames, 1 to 299 and
        // then 0. Each iteration thus ends with the seam, and the next one begins with the fetch
        // after it.
        for (LONG i = 1; i <= video.length; ++i) {
            LONG position = i % video.length;
            auto begin = Clock::now();
            benchmark::DoNotOptimize(AVIStreamGetFrame(video.frames, position));
            double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
            // The order of the tests matters: frames 0 and 1 are sorted by their place at the seam
            // even if they are key frames. In the first loop no seam has passed yet, so frame 1
            // counts as a key or ordinary fetch; six loops give six seam times and five after it.
            if (position == 0)
                seam.push_back(us);
            else if (position == 1 && !seam.empty())
                afterSeam.push_back(us);
            else if (keys[static_cast<size_t>(position)])
                keyFetches.push_back(us);
            else
                ordinary.push_back(us);
        }
    }
    // Takes its vector by value because nth_element reorders it. An even count yields the upper
    // middle value, so four times give the third smallest; an empty list gives 0.
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    double m = median(ordinary);
    state.counters["median_us"] = m;
    state.counters["seam_us"] = median(seam);
    state.counters["after_seam_us"] = median(afterSeam);
    state.counters["key_frame_us"] = median(keyFetches);
    // A zero median would make the division meaningless, so the ratio is then 0. A seam of 3000 us
    // against a median of 1500 us gives 2.
    state.counters["seam_ratio"] = m > 0 ? median(seam) / m : 0;
    state.counters["after_seam_ratio"] = m > 0 ? median(afterSeam) / m : 0;
    state.counters["key_frame_ratio"] = m > 0 ? median(keyFetches) / m : 0;
}
BENCHMARK(LoopSeamFetch)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
