/*
 * Opens TrueType files through FreeType, keeps one open face per path, and turns a font's
 * requested height and width into a pixel size, line metrics and glyph bitmaps. makeFont picks a
 * file by weight and slant and asks the machine's FontEngine for its face. A user of the face then
 * calls select before advance or render, because the size and the last loaded glyph live in the
 * face that many fonts share. The stock font of GdiObjects is built by the same route.
 */
#include "display/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>

namespace platform {

namespace detail {

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() {
        // A null library marks a failed start; FontEngine::face tests it and then treats every
        // file as one that cannot be opened.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

}  // namespace detail

FontEngine::FontEngine() : library_(std::make_shared<detail::FreeTypeLibrary>()) {}

FontEngine::~FontEngine() = default;

std::shared_ptr<detail::FontFace> FontEngine::face(const std::string& fileName) {
    // Held across the opening too, so two threads asking for the same file cannot both open it.
    std::lock_guard<std::mutex> guard(lock_);
    const std::string path = folder + "/" + fileName;
    if (auto found = faces_.find(path); found != faces_.end()) return found->second;
    FT_Face opened = nullptr;
    if (!library_->library || FT_New_Face(library_->library, path.c_str(), 0, &opened) != 0) {
        // Only the message is remembered, not the failure: a later call for the same path tries
        // the file again, silently.
        if (reported_.insert(path).second)
            std::fprintf(stderr, "platform: cannot open the font file %s; text in this font is not drawn\n",
                         path.c_str());
        return nullptr;
    }
    // The new FontFace takes over the FT_Face and shares the library, which therefore outlives the
    // engine if a font still holds a face.
    auto made = std::make_shared<detail::FontFace>(library_, opened);
    faces_.emplace(path, made);
    return made;
}

namespace detail {

namespace {

FT_Face ftFace(void* face) { return static_cast<FT_Face>(face); }

// The face's vertical extent and average character width in font units, as
// Windows measures a TrueType font's cell.
struct DesignMetrics {
    double unitsPerEm;
    double ascent;
    double descent;
    double averageWidth;
};

DesignMetrics designMetrics(FT_Face face) {
    // FreeType gives the descender as a negative number below the baseline; it is negated so that
    // ascent + descent is the full cell height.
    DesignMetrics metrics{double(face->units_per_EM), double(face->ascender), double(-face->descender),
                          double(face->max_advance_width)};
    // The OS/2 table can be absent or hold zeros, so each of its values replaces the header's
    // value only when usable.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            metrics.ascent = os2->usWinAscent;
            metrics.descent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) metrics.averageWidth = os2->xAvgCharWidth;
    }
    return metrics;
}

// advance and render share these flags, so measured and drawn text get the same hinting and the
// same widths.
FT_Int32 loadFlags(bool antialiased) {
    return antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
}

}  // namespace

int GlyphImage::coverage(int x, int y) const {
    const unsigned char* row = buffer + static_cast<ptrdiff_t>(y) * pitch;
    // For x = 10 this reads byte 1 with mask 0x80 >> 2 = 0x20; a set bit counts as full coverage.
    if (monochrome) return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return row[x];
}

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, void* face) : library_(std::move(library)), face_(face) {}

// The body runs before library_ is released, so the face is closed while its library is still
// alive.
FontFace::~FontFace() { FT_Done_Face(ftFace(face_)); }

LineMetrics FontFace::select(const GdiFont& font) {
    FT_Face face = ftFace(face_);
    const DesignMetrics design = designMetrics(face);
    constexpr int defaultCellHeight = 16;
    double emHeight;
    // A positive height is the whole cell, a negative one the em itself. With 1000 units per em,
    // ascent 900 and descent 300, height 24 gives an em of 24 * 1000 / 1200 = 20 pixels, the same
    // as height -20.
    if (font.height > 0)
        emHeight = font.height * design.unitsPerEm / (design.ascent + design.descent);
    else if (font.height < 0)
        emHeight = -font.height;
    else
        emHeight = defaultCellHeight * design.unitsPerEm / (design.ascent + design.descent);
    const double emWidth = font.width > 0 ? font.width * design.unitsPerEm / design.averageWidth : emHeight;
    // Sizes are in 1/64 point; at 72 dpi a point is one pixel, so pixel sizes pass straight
    // through.
    FT_Set_Char_Size(face, std::lround(emWidth * 64), std::lround(emHeight * 64), 72, 72);
    LineMetrics line;
    line.ascent = static_cast<int>(std::lround(design.ascent * emHeight / design.unitsPerEm));
    line.cellHeight = static_cast<int>(std::lround((design.ascent + design.descent) * emHeight / design.unitsPerEm));
    return line;
}

int FontFace::advance(unsigned char character, bool antialiased) {
    FT_Face face = ftFace(face_);
    if (FT_Load_Char(face, character, loadFlags(antialiased)) != 0) return 0;
    // Rounds 1/64 pixels to the nearest whole one: 620 becomes 652 >> 6 = 10.
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

bool FontFace::render(unsigned char character, bool antialiased, GlyphImage& out) {
    FT_Face face = ftFace(face_);
    if (FT_Load_Char(face, character, loadFlags(antialiased) | FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // GlyphImage::coverage can read only these two layouts.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.pitch = bitmap.pitch;
    out.monochrome = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // Borrowed from the glyph slot, not copied, so the face's lock must be held until the pixels
    // have been used.
    out.buffer = bitmap.buffer;
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    return true;
}

// Every face name is drawn with the one monospaced family the platform
// ships; the weight and slant pick the file.
GdiFont makeFont(int height, int width, int weight, bool italic, DWORD quality, const char* faceName) {
    GdiFont font;
    font.height = height;
    font.width = width;
    font.weight = weight;
    font.italic = italic;
    font.antialiased = quality != NONANTIALIASED_QUALITY;
    font.faceName = faceName ? faceName : "";
    // Weights from 600 up use the bold files; 500 still gets the regular one.
    const bool bold = weight >= FW_SEMIBOLD;
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    font.face = machine().service<FontEngine>().face(std::string("LiberationMono-") + style + ".ttf");
    return font;
}

// GdiObjects' stock font is made here, where fonts are made, so that the
// object table needs nothing of the font engine.
HFONT GdiObjects::defaultFont() {
    {
        // Released before the font is made, because addFont takes the same non-recursive mutex and
        // would deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        if (defaultFont_) return defaultFont_;
    }
    GdiFont font = makeFont(16, 0, FW_NORMAL, false, DEFAULT_QUALITY, "System");
    HFONT made = addFont(std::move(font));
    std::lock_guard<std::mutex> guard(lock_);
    // Another thread may have made the font in the meantime; the first one stored wins, so all
    // callers get the same handle.
    if (!defaultFont_) defaultFont_ = made;
    return defaultFont_;
}

}  // namespace detail
}  // namespace platform
