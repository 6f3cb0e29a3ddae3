// GDI text: colours, background mode, fonts and DrawTextA.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "display/blit.h"
#include "display/font_engine.h"
#include "display/gdi_objects.h"
#include "display/pixel_format.h"
#include "win/gdi.h"

namespace {

using platform::PixelTarget;
using platform::detail::FontFace;
using platform::detail::GdiDeviceContext;
using platform::detail::GdiFont;
using platform::detail::GdiObjects;
using platform::detail::GlyphImage;
using platform::detail::LineMetrics;

// Looked up on each call rather than kept, so every function here works on the current machine's
// objects.
GdiObjects& gdi() { return platform::machine().service<GdiObjects>(); }

// The lines of a text: split at line feeds unless single-line, carriage
// returns dropped.
std::vector<std::string> splitLines(std::string_view text, bool singleLine) {
    // Starting with one empty line means the result is never empty, which DrawTextA needs to take
    // the widest line. "a\r\nb" gives "a" and "b", or the single line "ab" when singleLine is set;
    // a closing line feed adds an empty last line that counts towards the height.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (!singleLine) lines.emplace_back();
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

int lineWidth(FontFace& face, const std::string& line, bool antialiased) {
    int width = 0;
    // The cast keeps characters above 127 from turning negative where char is signed.
    for (char c : line) width += face.advance(static_cast<unsigned char>(c), antialiased);
    return width;
}

// Coverage must lie in 0 to 255 for the result to stay between the two channel values. From 200 to
// 100 at coverage 128: -100 * 128 / 255 truncates to -50, giving 150.
uint8_t mix(int from, int to, int coverage) { return static_cast<uint8_t>(from + (to - from) * coverage / 255); }

void plot(const PixelTarget& target, int x, int y, COLORREF colour, int coverage) {
    using namespace platform::detail;
    // Full coverage replaces the pixel, so the old one need not be read. This also keeps larger
    // values away from mix.
    if (coverage >= 255) {
        writePixel(target, x, y, packColour(colour, target.bitsPerPixel));
        return;
    }
    const COLORREF under = unpackColour(readPixel(target, x, y), target.bitsPerPixel);
    const COLORREF blended = RGB(mix(GetRValue(under), GetRValue(colour), coverage),
                                 mix(GetGValue(under), GetGValue(colour), coverage),
                                 mix(GetBValue(under), GetBValue(colour), coverage));
    writePixel(target, x, y, packColour(blended, target.bitsPerPixel));
}

void drawGlyph(const PixelTarget& target, const RECT& clip, const GlyphImage& glyph, int penX, int baseline,
               COLORREF colour) {
    for (int row = 0; row < glyph.rows; ++row) {
        // glyph.top counts upwards from the baseline: with baseline 20 and top 12 the first row
        // lands on y 8. Rows and columns are tested against the clip one by one because writePixel
        // checks no bounds.
        const int y = baseline - glyph.top + row;
        if (y < clip.top || y >= clip.bottom) continue;
        for (int col = 0; col < glyph.width; ++col) {
            const int x = penX + glyph.left + col;
            if (x < clip.left || x >= clip.right) continue;
            const int coverage = glyph.coverage(col, row);
            if (coverage > 0) plot(target, x, y, colour, coverage);
        }
    }
}

// Sets one text attribute of a device context and answers the one it
// replaces, or failure for a handle that is no device context.
template <class Value>
Value replaceAttribute(HDC dc, Value GdiDeviceContext::*attribute, std::type_identity_t<Value> value,
                       std::type_identity_t<Value> failure) {
    // Value is deduced from the member pointer alone, so constants such as CLR_INVALID or 0 simply
    // convert to the attribute's type.
    GdiDeviceContext* context = gdi().deviceContext(dc);
    if (!context) return failure;
    return std::exchange(context->*attribute, value);
}

int alignedLeft(const RECT& rect, int width, UINT format) {
    // DT_CENTER wins when DT_RIGHT is also set. A line wider than the rectangle sticks out on both
    // sides: 120 pixels centred in 0 to 100 start at -10, and the clip cuts the rest.
    if (format & DT_CENTER) return rect.left + (rect.right - rect.left - width) / 2;
    if (format & DT_RIGHT) return rect.right - width;
    return rect.left;
}

int alignedTop(const RECT& rect, int height, UINT format) {
    // Vertical alignment applies to single-line text only; other text starts at the top whatever
    // DT_VCENTER or DT_BOTTOM say.
    if (!(format & DT_SINGLELINE)) return rect.top;
    if (format & DT_VCENTER) return rect.top + (rect.bottom - rect.top - height) / 2;
    if (format & DT_BOTTOM) return rect.bottom - height;
    return rect.top;
}

}  // namespace

// Masking to 24 bits means a colour stored here cannot equal CLR_INVALID, so a later call's answer
// stays distinct from failure.
COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    return replaceAttribute(dc, &GdiDeviceContext::textColour, colour & 0xFFFFFF, CLR_INVALID);
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    return replaceAttribute(dc, &GdiDeviceContext::backgroundColour, colour & 0xFFFFFF, CLR_INVALID);
}

int WINAPI SetBkMode(HDC dc, int mode) {
    // Zero is neither of the two modes, so it can serve as the failure answer.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return replaceAttribute(dc, &GdiDeviceContext::backgroundMode, mode, 0);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    return gdi().addFont(platform::detail::makeFont(height, width, weight, italic != 0, quality, faceName));
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    GdiDeviceContext* context = gdi().deviceContext(dc);
    if (!context || !text || !rect) return 0;
    // A negative count means the text ends at its null character; otherwise count is trusted and
    // no terminator is needed.
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    if (length == 0) return 0;
    const GdiFont* font = gdi().font(context->font);
    // A context whose font handle finds no font still draws, with the default font.
    if (!font) font = gdi().font(gdi().defaultFont());
    if (!font || !font->face) return 0;

    FontFace& face = *font->face;
    // Held until the function returns: advance and render are not told which font to use, so
    // another select on this face between measuring and drawing would mix two fonts.
    std::lock_guard<std::mutex> guard(face.lock());
    const LineMetrics metrics = face.select(*font);
    const std::vector<std::string> lines = splitLines(std::string_view(text, length), format & DT_SINGLELINE);
    std::vector<int> widths;
    for (const std::string& line : lines) widths.push_back(lineWidth(face, line, font->antialiased));
    const int textHeight = metrics.cellHeight * static_cast<int>(lines.size());

    // Measuring moves only the right and bottom edges and returns before any pixels are asked for,
    // so nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + *std::max_element(widths.begin(), widths.end());
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    PixelTarget target;
    if (!gdi().pixelsOf(dc, target)) return 0;
    // DT_NOCLIP widens the clip to the whole target, not beyond it. Alignment further down still
    // uses the caller's rectangle.
    RECT clip = (format & DT_NOCLIP) ? RECT{0, 0, target.width, target.height} : *rect;
    // Text that is wholly out of view still answers its height, as drawn text does.
    if (!platform::detail::clipToTarget(target, clip)) return textHeight;

    int top = alignedTop(*rect, textHeight, format);
    for (size_t i = 0; i < lines.size(); ++i, top += metrics.cellHeight) {
        int penX = alignedLeft(*rect, widths[i], format);
        // The line's whole background is filled before its first glyph; filling glyph by glyph
        // could erase parts that reach over into the next cell.
        if (context->backgroundMode == OPAQUE) {
            RECT cell{penX, top, penX + widths[i], top + metrics.cellHeight};
            RECT visible{std::max(cell.left, clip.left), std::max(cell.top, clip.top),
                         std::min(cell.right, clip.right), std::min(cell.bottom, clip.bottom)};
            platform::detail::fillBlock(target, visible,
                                        platform::detail::packColour(context->backgroundColour, target.bitsPerPixel));
        }
        for (char c : lines[i]) {
            GlyphImage glyph;
            // A character that cannot be rendered is skipped and leaves the pen where it is.
            if (!face.render(static_cast<unsigned char>(c), font->antialiased, glyph)) continue;
            drawGlyph(target, clip, glyph, penX, top + metrics.ascent, context->textColour);
            penX += glyph.advance;
        }
    }
    return textHeight;
}
