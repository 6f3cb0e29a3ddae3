/*
 * Saves every so many presented frames as numbered PNG files. parseFrameDump() turns the setting's
 * text into a folder and an interval, FrameDumper counts frames and picks those that are due, and
 * writePng() converts, encodes and stores one. The first failed write stops the saving for good,
 * while the counting goes on.
 */
#include "desktop/diagnostics/frame_dump.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace platform::desktop {

namespace {

constexpr int defaultEvery = 25;

// The frame as 8-bit red, green, blue rows.
void fillRgb(const FrameView& frame, AVFrame* rgb) {
    for (int y = 0; y < frame.height; ++y) {
        // Both images are stepped by their own row length, as either may have padding after the
        // last pixel of a row.
        const uint8_t* in = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
        uint8_t* out = rgb->data[0] + static_cast<ptrdiff_t>(y) * rgb->linesize[0];
        for (int x = 0; x < frame.width; ++x, out += 3) {
            if (frame.bitsPerPixel == 16) {
                // Two bytes, low one first, hold 5 bits of red, 6 of green and 5 of blue. The top
                // bits are repeated at the bottom so that full intensity becomes 255 and not 248:
                // 0x8410 gives 16, 32, 16 and then 132, 130, 132.
                const unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
                const unsigned r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
                out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
                out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
            } else {
                // The bytes lie as blue, green, red and a fourth that is ignored.
                out[0] = in[4 * x + 2];
                out[1] = in[4 * x + 1];
                out[2] = in[4 * x];
            }
        }
    }
}

// Frees whatever was allocated on each early return of writePng(); the three calls accept null
// pointers.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

}  // namespace

std::optional<FrameDumpSettings> parseFrameDump(const char* value) {
    if (!value || !*value) return std::nullopt;
    FrameDumpSettings settings;
    settings.folder = value;
    settings.every = defaultEvery;
    // Only a last colon followed by nothing but digits is an interval: "shots:10" means folder
    // shots, every 10th frame, while "shots:" is a folder name as it stands.
    const size_t colon = settings.folder.rfind(':');
    if (colon != std::string::npos && colon + 1 < settings.folder.size() &&
        settings.folder.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        const std::string digits = settings.folder.substr(colon + 1);
        // Nine digits always fit an int and keep std::stol from throwing. Longer numbers become 0,
        // and 0 leaves the default of 25 in place, though the suffix is still cut off.
        const long every = digits.size() > 9 ? 0 : std::stol(digits);
        settings.folder.resize(colon);
        if (every >= 1) settings.every = static_cast<int>(every);
    }
    if (settings.folder.empty()) return std::nullopt;
    return settings;
}

bool writePng(const std::string& path, const FrameView& frame) {
    if (!frame.pixels || frame.width < 1 || frame.height < 1 || (frame.bitsPerPixel != 16 && frame.bitsPerPixel != 32))
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return false;
    Encoder encoder;
    encoder.context = avcodec_alloc_context3(codec);
    encoder.frame = av_frame_alloc();
    encoder.packet = av_packet_alloc();
    if (!encoder.context || !encoder.frame || !encoder.packet) return false;
    encoder.context->width = frame.width;
    encoder.context->height = frame.height;
    encoder.context->pix_fmt = AV_PIX_FMT_RGB24;
    encoder.context->time_base = AVRational{1, 25};
    if (avcodec_open2(encoder.context, codec, nullptr) < 0) return false;
    encoder.frame->format = AV_PIX_FMT_RGB24;
    encoder.frame->width = frame.width;
    encoder.frame->height = frame.height;
    // The format and size must be set before this, since the buffer is sized from them.
    if (av_frame_get_buffer(encoder.frame, 0) < 0) return false;
    fillRgb(frame, encoder.frame);
    // PNG frames are coded independently, so one frame in gives one packet out, with no flush.
    if (avcodec_send_frame(encoder.context, encoder.frame) < 0 ||
        avcodec_receive_packet(encoder.context, encoder.packet) < 0)
        return false;

    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(encoder.packet->data, 1, encoder.packet->size, file) ==
                         static_cast<size_t>(encoder.packet->size);
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (written && closed) std::filesystem::rename(partial, path, error);
    if (!written || !closed || error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

FrameDumper::FrameDumper(FrameDumpSettings settings) : settings_(std::move(settings)) {
    std::error_code error;
    // The error is not looked at here: if the folder is not there, the first writePng() fails and
    // frame() reports it.
    std::filesystem::create_directories(settings_.folder, error);
}

void FrameDumper::frame(const FrameView& view) {
    ++count_;
    // The interval must be at least 1, which parseFrameDump() ensures; 0 would divide by zero. At
    // 25, the first file is the 25th frame.
    if (failed_ || count_ % static_cast<uint64_t>(settings_.every) != 0) return;
    // Holds even a 20-digit count: 6 + 20 + 4 characters and the terminator make 31.
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06llu.png", static_cast<unsigned long long>(count_));
    const std::string path = settings_.folder + "/" + name;
    if (!writePng(path, view)) {
        // Once is enough: a folder that cannot be written to stays so.
        std::fprintf(stderr, "mireval: cannot write the frame dump %s; no more frames are saved\n", path.c_str());
        failed_ = true;
    }
}

}  // namespace platform::desktop
