/*
 * Paints shapes and text into an in-memory grid of straight-alpha colours and saves it as a TGA.
 * Each shape is a signed distance function: the distance to its edge at a pixel centre becomes a
 * coverage from 0 to 1, and blendPixel composites the colour by that amount. Glyph bitmaps from
 * FreeType go through the same blendPixel, so clipping and blending live in one place. Later calls
 * paint over earlier ones, so drawing order matters. A font failure in the constructor surfaces
 * only when writeTga refuses to write.
 */
#include "mediagen/menu_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mediagen {

namespace {

// The path is joined by literal concatenation at compile time, so MIREVAL_FONT_DIR has to expand
// to a string literal.
constexpr char regularFace[] = MIREVAL_FONT_DIR "/LiberationSans-Regular.ttf";
constexpr char boldFace[] = MIREVAL_FONT_DIR "/LiberationSans-Bold.ttf";

// Signed distance from a point to a rounded rectangle: negative inside.
double roundRectDistance(double x, double y, double left, double top, double right, double bottom, double radius) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // hx and hy are the half extents of the inner box left after taking the radius off each side;
    // the rounded shape is that box grown by the radius.
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    // For a 10 x 10 box at the origin with radius 2, the point (5, 0.5) has qx = -3 and qy = 1.5,
    // giving 1.5 + 0 - 2 = -0.5, half a pixel inside. The min term matters only within the inner
    // box, where outside is 0.
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Coverage of a pixel centre at signed distance d, over one pixel of edge.
double edgeCoverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

// Rounds to nearest, so 0.5 gives 128; the clamp keeps the result within a byte.
uint8_t byteOf(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

// The picture starts fully transparent. Widening to size_t before multiplying keeps the pixel
// count from overflowing int.
MenuCanvas::MenuCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, Colour{0, 0, 0, 0}) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    library_ = library;
    FT_Face regular = nullptr, bold = nullptr;
    // The bold face is tried only after the regular one opens, and both must succeed for
    // fontsOpened_ to be true.
    const bool opened = FT_New_Face(library, regularFace, 0, &regular) == 0 && FT_New_Face(library, boldFace, 0, &bold) == 0;
    regular_ = regular;
    bold_ = bold;
    fontsOpened_ = opened;
}

MenuCanvas::~MenuCanvas() {
    // Faces go before the library, because closing the library also destroys the faces it owns.
    if (regular_) FT_Done_Face(static_cast<FT_Face>(regular_));
    if (bold_) FT_Done_Face(static_cast<FT_Face>(bold_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void MenuCanvas::blendPixel(int x, int y, const Colour& colour, double coverage) {
    // Callers may pass pixels beyond the canvas, as glyphs near an edge do; they are dropped here.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    Colour& d = pixels_[static_cast<size_t>(y) * width_ + x];
    const double a = colour.a * coverage;
    const double out = a + d.a * (1 - a);
    // Nothing visible results, and dividing by out below would be a division by zero.
    if (out <= 0) return;
    // Dividing by out returns the weighted sum to straight alpha: half-opaque red over an empty
    // pixel stays pure red with alpha 0.5, not darkened.
    d.r = (colour.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (colour.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (colour.b * a + d.b * d.a * (1 - a)) / out;
    // Alpha is stored last because the three channels above still need the old value.
    d.a = out;
}

template <class Coverage>
void MenuCanvas::paint(double left, double top, double right, double bottom, Coverage coverage, const Colour& colour) {
    // The range is widened by a pixel on each side, since coverage reaches half a pixel past the
    // edge, then clipped to the canvas.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int x1 = std::min(width_, static_cast<int>(std::ceil(right)) + 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blendPixel(x, y, colour, coverage(x + 0.5, y + 0.5));
}

void MenuCanvas::roundRect(double left, double top, double right, double bottom, double radius, const Colour& colour) {
    paint(left, top, right, bottom,
          [&](double x, double y) { return edgeCoverage(roundRectDistance(x, y, left, top, right, bottom, radius)); },
          colour);
}

void MenuCanvas::roundRectGradient(double left, double top, double right, double bottom, double radius,
                                   const Colour& upper, const Colour& lower) {
    for (int y = std::max(0, static_cast<int>(top) - 1); y < std::min(height_, static_cast<int>(bottom) + 1); ++y) {
        // Sampled at the row's centre: for top 0 and bottom 12, row 0 gets 0.5 / 12, about 0.04.
        // The max avoids dividing by zero for a flat rectangle.
        const double t = std::clamp((y + 0.5 - top) / std::max(1.0, bottom - top), 0.0, 1.0);
        const Colour c{upper.r + (lower.r - upper.r) * t, upper.g + (lower.g - upper.g) * t,
                       upper.b + (lower.b - upper.b) * t, upper.a + (lower.a - upper.a) * t};
        for (int x = std::max(0, static_cast<int>(left) - 1); x < std::min(width_, static_cast<int>(right) + 1); ++x)
            blendPixel(x, y, c, edgeCoverage(roundRectDistance(x + 0.5, y + 0.5, left, top, right, bottom, radius)));
    }
}

void MenuCanvas::roundOutline(double left, double top, double right, double bottom, double radius, double thickness,
                              const Colour& colour) {
    paint(left, top, right, bottom,
          [&](double x, double y) {
              const double d = roundRectDistance(x, y, left, top, right, bottom, radius);
              // The first term cuts at the outer edge, the second at thickness inside it. With
              // thickness 1.5, d = -0.5 gives full coverage, d = -1.5 gives half and d = -2 gives
              // none.
              return std::min(edgeCoverage(d), edgeCoverage(-d - thickness));
          },
          colour);
}

void MenuCanvas::disc(double cx, double cy, double radius, const Colour& colour) {
    paint(cx - radius, cy - radius, cx + radius, cy + radius,
          [&](double x, double y) { return edgeCoverage(std::hypot(x - cx, y - cy) - radius); }, colour);
}

void MenuCanvas::ring(double cx, double cy, double radius, double thickness, const Colour& colour) {
    paint(cx - radius, cy - radius, cx + radius, cy + radius,
          [&](double x, double y) {
              const double d = std::hypot(x - cx, y - cy) - radius;
              return std::min(edgeCoverage(d), edgeCoverage(-d - thickness));
          },
          colour);
}

void MenuCanvas::line(double x0, double y0, double x1, double y1, double thickness, const Colour& colour) {
    const double half = thickness / 2;
    paint(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
          [&](double x, double y) {
              const double dx = x1 - x0, dy = y1 - y0;
              const double length2 = dx * dx + dy * dy;
              // t is the nearest point along the segment; clamping it gives round ends. Coinciding
              // end points leave t at 0, so a dot is drawn.
              const double t = length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0) : 0;
              return edgeCoverage(std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - half);
          },
          colour);
}

double MenuCanvas::drawGlyphs(const std::string& text, double x, double baseline, double pixelHeight, bool bold,
                              const Colour* colour) {
    auto face = static_cast<FT_Face>(bold ? bold_ : regular_);
    if (!face) return 0;
    // The size is state held by the face and shared between calls, so it is set every time;
    // fractional heights are rounded.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(pixelHeight)));
    double pen = x;
    // Each byte is looked up as its own character code, so multi-byte UTF-8 would not come out as
    // single letters. Unsigned keeps codes above 127 positive.
    for (unsigned char c : text) {
        // A character that fails to load is skipped and takes no width.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        // A null colour means measure only: the pen advances but no pixel changes.
        if (colour) {
            const int left = static_cast<int>(std::lround(pen)) + glyph->bitmap_left;
            // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence
            // the subtraction.
            const int top = static_cast<int>(std::lround(baseline)) - glyph->bitmap_top;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
                for (unsigned column = 0; column < glyph->bitmap.width; ++column) {
                    // Rows are stepped by pitch, as they may be padded beyond width.
                    const double coverage = glyph->bitmap.buffer[row * glyph->bitmap.pitch + column] / 255.0;
                    blendPixel(left + static_cast<int>(column), top + static_cast<int>(row), *colour, coverage);
                }
        }
        // Advances are in 64ths of a pixel. The pen keeps its fraction and only glyph positions
        // are rounded, so rounding errors do not add up along the text.
        pen += glyph->advance.x / 64.0;
    }
    return pen - x;
}

double MenuCanvas::textWidth(const std::string& text, double pixelHeight, bool bold) {
    return drawGlyphs(text, 0, 0, pixelHeight, bold, nullptr);
}

double MenuCanvas::text(const std::string& text, double x, double baseline, double pixelHeight, bool bold,
                        const Colour& colour, bool centred) {
    // Measured with the same face and size as the drawing, so the two widths agree.
    if (centred) x -= textWidth(text, pixelHeight, bold) / 2;
    return drawGlyphs(text, x, baseline, pixelHeight, bold, &colour);
}

bool MenuCanvas::writeTga(const std::string& path) const {
    if (!fontsOpened_) return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    // Uncompressed true colour, 32 bits with 8 of alpha, top row first.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                static_cast<uint8_t>(width_), static_cast<uint8_t>(width_ >> 8),
                                static_cast<uint8_t>(height_), static_cast<uint8_t>(height_ >> 8), 32, 0x28};
    bool written = std::fwrite(header, 1, sizeof(header), out) == sizeof(header);
    std::vector<uint8_t> row(static_cast<size_t>(width_) * 4);
    for (int y = 0; y < height_ && written; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour& p = pixels_[static_cast<size_t>(y) * width_ + x];
            const uint8_t a = byteOf(p.a);
            // Matted over white, which the loader undoes: c * a / 255 + (255 - a).
            auto matte = [a](double channel) {
                const int c = byteOf(channel);
                // With a = 128, channel 100 becomes 50 + 127 = 177. The sum cannot pass 255,
                // because the first part is at most a.
                return a == 255 ? static_cast<uint8_t>(c) : static_cast<uint8_t>(c * a / 255 + (255 - a));
            };
            // TGA stores the channels as blue, green, red, alpha.
            row[static_cast<size_t>(x) * 4 + 0] = matte(p.b);
            row[static_cast<size_t>(x) * 4 + 1] = matte(p.g);
            row[static_cast<size_t>(x) * 4 + 2] = matte(p.r);
            row[static_cast<size_t>(x) * 4 + 3] = a;
        }
        written = std::fwrite(row.data(), 1, row.size(), out) == row.size();
    }
    // fclose comes first so the file is closed even after a failed write, and its result counts
    // because buffered data may only reach the disk then. A failure can leave a partial file
    // behind.
    return std::fclose(out) == 0 && written;
}

}  // namespace mediagen
