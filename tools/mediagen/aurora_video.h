// The demo video's pictures: soft curtains of light drifting over a night
// sky. Every motion is periodic over the loop, so the last frame leads into
// the first.
#pragma once

#include "mediagen/ffmpeg.h"

namespace mediagen {

class AuroraPainter {
public:
    AuroraPainter(int width, int height, int loopFrames);
    // Paints frame `index` of the loop into a YUV 4:2:0 picture.
    void paint(int index, AVFrame* picture);

private:
    struct Yuv {
        float y, u, v;
    };
    void paintField(double phase);
    Yuv sample(double fx, double fy) const;

    int width_, height_, loopFrames_;
    static constexpr int fieldWidth = 160;
    static constexpr int fieldHeight = 120;
    Yuv field_[fieldHeight][fieldWidth];
};

}  // namespace mediagen
