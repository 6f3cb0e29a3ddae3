// Encodes YUV pictures (MPEG-4 Part 2 or MJPEG) bit-exactly: the same pictures
// give the same bytes on every run.
#pragma once

#include <vector>

#include "mediagen/encoded_packet.h"
#include "mediagen/ffmpeg.h"

namespace mediagen {

struct VideoSettings {
    int width = 320;
    int height = 240;
    int fps = 25;
    AVCodecID codec = AV_CODEC_ID_MPEG4;
    int bitRate = 0;    // 0: a fixed quantizer
    int quantizer = 4;  // with bitRate 0
    int gop = 12;
    int maxBFrames = 0;
    int threads = 1;  // 0: as many as the machine has (slices; no longer bit-exact across machines)
};

class VideoEncoder {
public:
    ~VideoEncoder();
    bool open(const VideoSettings& settings);
    // The picture to fill before the next encode (Y, U, V planes).
    AVFrame* picture() { return picture_; }
    // Encodes picture() as the next frame, or drains the encoder when flush.
    bool encode(bool flush, std::vector<EncodedPacket>& out);
    AVCodecContext* context() { return context_; }

private:
    AVCodecContext* context_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t next_ = 0;
};

}  // namespace mediagen
