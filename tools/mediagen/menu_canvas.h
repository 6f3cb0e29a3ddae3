// A small painter for the menu's pictures: straight-alpha RGBA pixels,
// anti-aliased rounded rectangles and discs, text in a TrueType face, and
// the 32-bit TGA the saver reads (colours matted over white, as its loader
// expects).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

class MenuCanvas {
public:
    MenuCanvas(int width, int height);
    ~MenuCanvas();
    MenuCanvas(const MenuCanvas&) = delete;
    MenuCanvas& operator=(const MenuCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Paints over what is there ("over" compositing), with edges softened
    // over one pixel. Coordinates in pixels, right and bottom exclusive.
    void roundRect(double left, double top, double right, double bottom, double radius, const Colour& colour);
    // A vertical gradient from `top` to `bottom` colour inside the rounded rectangle.
    void roundRectGradient(double left, double top, double right, double bottom, double radius, const Colour& upper,
                           const Colour& lower);
    // An outline `thickness` wide along the inside of the rounded rectangle.
    void roundOutline(double left, double top, double right, double bottom, double radius, double thickness,
                      const Colour& colour);
    void disc(double cx, double cy, double radius, const Colour& colour);
    void ring(double cx, double cy, double radius, double thickness, const Colour& colour);
    void line(double x0, double y0, double x1, double y1, double thickness, const Colour& colour);

    // Text with its baseline at y; `bold` picks the bold face. Returns the
    // width drawn. centred: x is the centre instead of the left edge.
    double text(const std::string& text, double x, double baseline, double pixelHeight, bool bold,
                const Colour& colour, bool centred = false);
    double textWidth(const std::string& text, double pixelHeight, bool bold);

    // Writes the picture; false when the file cannot be written or a face
    // could not be opened.
    bool writeTga(const std::string& path) const;
    bool fontsOpened() const { return fontsOpened_; }

private:
    void blendPixel(int x, int y, const Colour& colour, double coverage);
    template <class Coverage>
    void paint(double left, double top, double right, double bottom, Coverage coverage, const Colour& colour);
    double drawGlyphs(const std::string& text, double x, double baseline, double pixelHeight, bool bold,
                      const Colour* colour);

    int width_;
    int height_;
    std::vector<Colour> pixels_;
    void* library_ = nullptr;  // FT_Library
    void* regular_ = nullptr;  // FT_Face
    void* bold_ = nullptr;
    bool fontsOpened_ = false;
};

}  // namespace mediagen
