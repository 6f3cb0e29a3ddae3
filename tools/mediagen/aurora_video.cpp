#include "mediagen/aurora_video.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

constexpr double twoPi = 6.283185307179586;

struct Curtain {
    double height;       // centre line, fraction of the picture from the top
    double sway;         // amplitude of the centre line's waves
    double waves;        // waves across the picture
    int drift;           // whole turns of the waves per loop
    double thickness;
    double r, g, b;
    int pulse;           // brightness swells per loop
};

constexpr Curtain curtains[] = {
    {0.38, 0.10, 1.3, 1, 0.10, 0.15, 0.95, 0.55, 2},
    {0.52, 0.07, 2.1, -1, 0.07, 0.10, 0.70, 0.85, 3},
    {0.30, 0.05, 0.8, 2, 0.13, 0.55, 0.25, 0.85, 1},
    {0.62, 0.06, 1.7, -2, 0.05, 0.30, 0.90, 0.40, 2},
};

uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

AuroraPainter::AuroraPainter(int width, int height, int loopFrames)
    : width_(width), height_(height), loopFrames_(loopFrames) {}

// The picture is computed on a coarse field and interpolated: it is all soft
// gradients, and the coarse field keeps generation fast.
void AuroraPainter::paintField(double phase) {
    double turn = twoPi * phase;
    for (int j = 0; j < fieldHeight; ++j) {
        double y = static_cast<double>(j) / (fieldHeight - 1);
        for (int i = 0; i < fieldWidth; ++i) {
            double x = static_cast<double>(i) / (fieldWidth - 1);
            // Night sky: deep blue at the top, violet haze near the horizon,
            // its hue breathing once per loop.
            double r = 0.02 + 0.10 * y * y + 0.03 * std::sin(turn + x * 2.0);
            double g = 0.03 + 0.04 * y;
            double b = 0.12 + 0.16 * y + 0.03 * std::cos(turn);
            for (const Curtain& c : curtains) {
                double centre = c.height + c.sway * std::sin(twoPi * c.waves * x + c.drift * turn) +
                                0.3 * c.sway * std::sin(twoPi * 2.7 * x - 2 * c.drift * turn + 1.0);
                double d = (y - centre) / c.thickness;
                // Light hangs below the centre line, fading into long rays.
                double shape = d < 0 ? std::exp(-4.0 * d * d) : std::exp(-0.6 * d * d);
                double rays = 0.75 + 0.25 * std::sin(twoPi * 9.0 * x + 3 * c.drift * turn);
                double swell = 0.65 + 0.35 * std::sin(c.pulse * turn + c.height * 10.0);
                double light = 0.7 * shape * rays * swell;
                r += light * c.r;
                g += light * c.g;
                b += light * c.b;
            }
            r = std::min(r, 1.0);
            g = std::min(g, 1.0);
            b = std::min(b, 1.0);
            // Limited-range BT.601.
            field_[j][i] = {static_cast<float>(16 + 65.481 * r + 128.553 * g + 24.966 * b),
                            static_cast<float>(128 - 37.797 * r - 74.203 * g + 112.0 * b),
                            static_cast<float>(128 + 112.0 * r - 93.786 * g - 18.214 * b)};
        }
    }
}

AuroraPainter::Yuv AuroraPainter::sample(double fx, double fy) const {
    double x = fx * (fieldWidth - 1), y = fy * (fieldHeight - 1);
    int x0 = std::min(static_cast<int>(x), fieldWidth - 2), y0 = std::min(static_cast<int>(y), fieldHeight - 2);
    float ax = static_cast<float>(x - x0), ay = static_cast<float>(y - y0);
    const Yuv& a = field_[y0][x0];
    const Yuv& b = field_[y0][x0 + 1];
    const Yuv& c = field_[y0 + 1][x0];
    const Yuv& d = field_[y0 + 1][x0 + 1];
    auto mix = [&](float Yuv::*part) {
        float top = a.*part + (b.*part - a.*part) * ax;
        float bottom = c.*part + (d.*part - c.*part) * ax;
        return top + (bottom - top) * ay;
    };
    return {mix(&Yuv::y), mix(&Yuv::u), mix(&Yuv::v)};
}

void AuroraPainter::paint(int index, AVFrame* picture) {
    paintField(static_cast<double>(index) / loopFrames_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = picture->data[0] + static_cast<size_t>(y) * picture->linesize[0];
        double fy = static_cast<double>(y) / (height_ - 1);
        for (int x = 0; x < width_; ++x) row[x] = clampByte(sample(static_cast<double>(x) / (width_ - 1), fy).y);
    }
    int chromaWidth = (width_ + 1) / 2, chromaHeight = (height_ + 1) / 2;
    for (int y = 0; y < chromaHeight; ++y) {
        uint8_t* u = picture->data[1] + static_cast<size_t>(y) * picture->linesize[1];
        uint8_t* v = picture->data[2] + static_cast<size_t>(y) * picture->linesize[2];
        double fy = static_cast<double>(y) / (chromaHeight - 1);
        for (int x = 0; x < chromaWidth; ++x) {
            Yuv s = sample(static_cast<double>(x) / (chromaWidth - 1), fy);
            u[x] = clampByte(s.u);
            v[x] = clampByte(s.v);
        }
    }
}

}  // namespace mediagen
