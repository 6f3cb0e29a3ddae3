// TrueType fonts for GDI text, through FreeType.
//
// Contract: FontEngine is the machine's font folder and its open faces; the
// host sets `folder` when it builds the machine, and a test may point it
// elsewhere before fonts are created. A face is
// opened once per file and shared by every font made from it; a file that
// cannot be opened is reported once on stderr and gives no face. All calls on
// a FontFace happen under its lock(): sizing is shared state of the face.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "core/machine.h"
#include "display/gdi_objects.h"

namespace platform {

namespace detail {
class FontFace;
struct FreeTypeLibrary;
}  // namespace detail

class FontEngine : public MachineService {
public:
    FontEngine();
    ~FontEngine() override;

    std::string folder;  // where the font files are read from

    // The face in `fileName` inside the folder; null when it cannot be opened.
    std::shared_ptr<detail::FontFace> face(const std::string& fileName);

private:
    std::mutex lock_;
    std::shared_ptr<detail::FreeTypeLibrary> library_;
    std::unordered_map<std::string, std::shared_ptr<detail::FontFace>> faces_;
    std::set<std::string> reported_;
};

namespace detail {

struct LineMetrics {
    int ascent = 0;      // pixels from the top of a line to its baseline
    int cellHeight = 0;  // pixels from one line to the next
};

// One rendered glyph: coverage 0..255 per pixel, placed relative to the pen
// position on the baseline.
struct GlyphImage {
    int left = 0;        // from the pen position to the first column
    int top = 0;         // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;     // pen movement in pixels
    int pitch = 0;
    bool monochrome = false;  // one bit per pixel, most significant first
    const unsigned char* buffer = nullptr;

    int coverage(int x, int y) const;
};

class FontFace {
public:
    FontFace(std::shared_ptr<FreeTypeLibrary> library, void* face);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    std::mutex& lock() { return lock_; }

    // Sizes the face for a font (CreateFontA's height and width rules).
    LineMetrics select(const GdiFont& font);
    // After select: the advance of a character, and its rendering (valid
    // until the next call on this face). False when it cannot be rendered.
    int advance(unsigned char character, bool antialiased);
    bool render(unsigned char character, bool antialiased, GlyphImage& out);

private:
    std::shared_ptr<FreeTypeLibrary> library_;
    void* face_;  // FT_Face; FreeType's types stay inside font_engine.cpp
    std::mutex lock_;
};

// A font as CreateFontA describes it, with its face resolved.
GdiFont makeFont(int height, int width, int weight, bool italic, DWORD quality, const char* faceName);

}  // namespace detail
}  // namespace platform
