// Test videos whose frames show their own number (see frame_pattern.h).
#include <cstring>
#include <vector>

#include "mediagen/avi_writer.h"
#include "mediagen/frame_pattern.h"
#include "mediagen/kinds.h"
#include "mediagen/packed_bframes.h"
#include "mediagen/video_encoder.h"

namespace mediagen {

namespace {

// x1 and y1 are exclusive, so each row gets x1 - x0 bytes. x1 must not be below x0, because memset
// takes the length as an unsigned size.
void fillPlane(uint8_t* plane, int pitch, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y < y1; ++y) std::memset(plane + static_cast<size_t>(y) * pitch + x0, value, x1 - x0);
}

void drawNumber(AVFrame* picture, int number, bool fullRange) {
    // MJPEG pictures are full range, 0 to 255; MPEG-4 pictures keep luma within 16 to 235.
    uint8_t black = fullRange ? 0 : 16;
    uint8_t white = fullRange ? 255 : 235;
    uint32_t bits = patternBits(static_cast<uint32_t>(number));
    for (int cell = 0; cell < patternCells; ++cell) {
        CellRect r = patternCell(cell, picture->width, picture->height);
        fillPlane(picture->data[0], picture->linesize[0], r.x0, r.y0, r.x1, r.y1, (bits >> cell) & 1 ? white : black);
    }
    // Chroma 128 is neutral, which leaves the picture grey. The halves round up, so a width of 321
    // still has all 161 chroma columns filled.
    for (int plane = 1; plane <= 2; ++plane)
        fillPlane(picture->data[plane], picture->linesize[plane], 0, 0, (picture->width + 1) / 2,
                  (picture->height + 1) / 2, 128);
}

int bitsFor(int value) {
    // Gives at least 1 bit. For 25, 16 is too small and 32 is enough, so the result is 5.
    int bits = 1;
    while ((1 << bits) < value) ++bits;
    return bits;
}

}  // namespace

bool writeNumberedVideo(const std::string& path, const NumberedVideo& video) {
    bool mjpeg = video.tag == "MJPG";
    VideoSettings settings;
    settings.width = video.width;
    settings.height = video.height;
    settings.fps = video.fps;
    settings.codec = mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4;
    settings.gop = video.gop;
    // packed wins over bFrames because packBFrames expects at most one B-frame after each
    // reference frame.
    settings.maxBFrames = mjpeg ? 0 : video.packed ? 1 : video.bFrames ? 2 : 0;
    VideoEncoder encoder;
    if (!encoder.open(settings)) return false;
    std::vector<EncodedPacket> packets;
    for (int i = 0; i < video.frames; ++i) {
        drawNumber(encoder.picture(), i, mjpeg);
        if (!encoder.encode(false, packets)) return false;
    }
    // B-frames make the encoder hold pictures back, so the packet list is complete only after this
    // drain, and packing has to wait for it.
    if (!encoder.encode(true, packets)) return false;
    if (video.packed) packets = packBFrames(packets, bitsFor(video.fps));
    return writeSingleStreamAvi(path, encoder.context(), fourCC(video.tag), packets);
}

}  // namespace mediagen
