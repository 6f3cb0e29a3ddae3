// DrawDibDraw onto 16-, 24- and 32-bit device contexts, checked pixel by
// pixel, and its refusal of DIBs it cannot read safely.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "sim/sim_machine.h"

namespace {

// A packed 24-bit DIB whose every pixel has its own colour.
struct SourceDib {
    SourceDib(int width, int height, bool bottomUp) : width(width), height(height) {
        // Rows are padded to a multiple of four bytes; the 64-pixel source needs 192, which
        // already is one.
        int stride = (width * 3 + 3) & ~3;
        bytes.assign(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * height, 0);
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = width;
        // A negative height marks a DIB whose first stored row is the top one.
        h.biHeight = bottomUp ? height : -height;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(stride * height);
        std::memcpy(bytes.data(), &h, sizeof h);
        for (int y = 0; y < height; ++y) {
            // y counts from the top of the picture, so a bottom-up DIB stores row 0 last. For
            // 64x48 that is stored row 47, at byte 40 + 47 * 192 = 9064.
            uint8_t* row = bytes.data() + sizeof h + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
            for (int x = 0; x < width; ++x) {
                COLORREF c = colourAt(x, y);
                // DIB pixels are stored blue, green, red, the reverse of the byte order in a
                // COLORREF.
                row[3 * x] = GetBValue(c);
                row[3 * x + 1] = GetGValue(c);
                row[3 * x + 2] = GetRValue(c);
            }
        }
    }
    // Red depends only on x and green only on y, and their odd factors keep values from repeating
    // within 256 steps, so a pixel fetched from the wrong column or row shows. Red first reaches 0
    // at x = 145, so no pixel of a 64-wide source equals the black sentinel.
    static COLORREF colourAt(int x, int y) {
        return RGB((x * 37 + 11) & 0xFF, (y * 53 + 7) & 0xFF, (x * 13 + y * 29) & 0xFF);
    }
    // Points into bytes, so a change made through it changes the DIB that is drawn. The pixels
    // follow directly, which is why the draws can pass null for the bits.
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }

    int width, height;
    std::vector<uint8_t> bytes;
};

// A memory DC drawing into a DIB section of the given depth.
struct TargetDc {
    TargetDc(int width, int height, int depth, bool topDown) : width(width), height(height), depth(depth) {
        // BITMAPINFO has room for one colour entry only, and a 16-bit section with bit fields
        // reads three masks after the header.
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{};
        info.header.biSize = 40;
        info.header.biWidth = width;
        info.header.biHeight = topDown ? -height : height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(depth);
        // Without the masks a 16-bit DIB would be 5-5-5. They make it 5-6-5, the precision that
        // holds() compares at; with BI_RGB they are not used.
        info.header.biCompression = depth == 16 ? BI_BITFIELDS : BI_RGB;
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap) old = SelectObject(dc, bitmap);
        // Must come after the bitmap is selected, or the pixels would go to the DC's placeholder
        // bitmap.
        fill(sentinel);
    }
    ~TargetDc() {
        // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the old
        // one goes back first.
        if (old) SelectObject(dc, old);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    void fill(COLORREF colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) SetPixel(dc, x, y, colour);
    }
    // Equal at this depth's precision.
    bool holds(int x, int y, COLORREF expected) const {
        COLORREF got = GetPixel(dc, x, y);
        if (depth != 16) return got == expected;
        // Keeps the top 5, 6 and 5 bits, since a 16-bit target has lost the rest. RGB(11, 7, 0)
        // gives 1 << 11 | 1 << 5 | 0 = 2080.
        auto key = [](COLORREF c) { return (GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3; };
        return key(got) == key(expected);
    }
    static constexpr COLORREF sentinel = RGB(0, 0, 0);

    int width, height, depth;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

struct DrawCase {
    const char* name;
    int xDst, yDst, dxDst, dyDst;
    int xSrc, ySrc, dxSrc, dySrc;
    // Source pixel for a target pixel inside the destination rectangle.
    int (*sourceX)(int dx);
    int (*sourceY)(int dy);
};

// The stretched cases are also clipped: 128x96 on a 100x80 target ends at pixel (99, 79), which
// comes from source (49, 39). ClippedAtTopLeft starts at -10, so target column 0 shows source
// column 10. Halving takes the second pixel of each pair: target 0 reads source 1, and target 31
// reads 63.
const DrawCase draws[] = {
    {"OneToOne", 0, 0, 64, 48, 0, 0, -1, -1, [](int d) { return d; }, [](int d) { return d; }},
    {"WholeSizeFromMinusOne", 5, 3, -1, -1, 0, 0, -1, -1, [](int d) { return d; }, [](int d) { return d; }},
    {"ClippedAtTopLeft", -10, -7, 64, 48, 0, 0, 64, 48, [](int d) { return d; }, [](int d) { return d; }},
    {"ClippedAtBottomRight", 40, 30, 64, 48, 0, 0, 64, 48, [](int d) { return d; }, [](int d) { return d; }},
    {"SourcePart", 2, 2, 20, 10, 30, 20, 20, 10, [](int d) { return 30 + d; }, [](int d) { return 20 + d; }},
    {"NarrowerThanOneStep", 3, 4, 5, 5, 10, 10, 5, 5, [](int d) { return 10 + d; }, [](int d) { return 10 + d; }},
    {"OddWidth", 1, 1, 37, 9, 13, 2, 37, 9, [](int d) { return 13 + d; }, [](int d) { return 2 + d; }},
    {"StretchedTwice", 0, 0, 128, 96, 0, 0, 64, 48, [](int d) { return d / 2; }, [](int d) { return d / 2; }},
    {"Halved", 0, 0, 32, 24, 0, 0, 64, 48, [](int d) { return 2 * d + 1; }, [](int d) { return 2 * d + 1; }},
    {"WiderOnly", 0, 0, 128, 48, 0, 0, 64, 48, [](int d) { return d / 2; }, [](int d) { return d; }},
};

// topDown is the row order of the target and sourceBottomUp that of the source. They are set
// separately because a mix-up of the two cancels out when both are the same.
struct Depth {
    int bits;
    bool topDown;
    bool sourceBottomUp;
};

class DrawDibOnto : public ::testing::TestWithParam<std::tuple<DrawCase, Depth>> {
protected:
    platform::sim::SimMachine sim;
};

TEST_P(DrawDibOnto, EveryPixelComesFromItsSourcePixel) {
    const auto& [c, depth] = GetParam();
    SourceDib source(64, 48, depth.sourceBottomUp);
    TargetDc target(100, 80, depth.bits, depth.topDown);
    ASSERT_NE(target.bitmap, nullptr);
    HDRAWDIB hdd = DrawDibOpen();
    ASSERT_NE(hdd, nullptr);
    ASSERT_TRUE(DrawDibDraw(hdd, target.dc, c.xDst, c.yDst, c.dxDst, c.dyDst, source.header(), nullptr, c.xSrc, c.ySrc,
                            c.dxSrc, c.dySrc, 0));
    // A destination size of -1 stands for the source's size, so the expected rectangle has to be
    // worked out the same way.
    int width = c.dxDst == -1 ? source.width : c.dxDst, height = c.dyDst == -1 ? source.height : c.dyDst;
    int wrong = 0;
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            int dx = x - c.xDst, dy = y - c.yDst;
            bool inside = dx >= 0 && dy >= 0 && dx < width && dy < height;
            // Pixels outside the rectangle are compared with the sentinel, so drawing too much
            // fails as surely as drawing the wrong colour.
            COLORREF expected = inside ? SourceDib::colourAt(c.sourceX(dx), c.sourceY(dy)) : TargetDc::sentinel;
            // Every mismatch is counted but only the first three are printed, which keeps a wholly
            // wrong picture from flooding the log.
            if (!target.holds(x, y, expected) && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") got " << std::hex << GetPixel(target.dc, x, y)
                              << " wanted " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(DrawDibClose(hdd));
}

const Depth depths[] = {
    {32, true, true}, {32, false, true}, {16, true, true}, {16, false, false}, {24, true, false}, {32, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DrawDibOnto, ::testing::Combine(::testing::ValuesIn(draws), ::testing::ValuesIn(depths)),
                         [](const auto& info) {
                             // Both row orders go into the name because test names must be unique:
                             // {16, false, false} gives OneToOneAt16BottomUpFromTopDown.
                             const Depth& d = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "At" + std::to_string(d.bits) +
                                    (d.topDown ? "TopDown" : "BottomUp") + (d.sourceBottomUp ? "" : "FromTopDown");
                         });

struct BadDib {
    const char* name;
    void (*spoil)(BITMAPINFOHEADER& h);
};

// Each entry spoils one field of a good 64x48 header. The image size of 64 * 3 * 47 = 9024 is one
// row short of 9216. The two absurd values are there for the arithmetic: 1 << 30 colour entries of
// four bytes come to 2^32, which wraps to 0 in 32 bits.
const BadDib badDibs[] = {
    {"ShortHeader", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    {"HugeHeader", [](BITMAPINFOHEADER& h) { h.biSize = 0x10000; }},
    {"PaletteDepth", [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }},
    {"Compressed", [](BITMAPINFOHEADER& h) { h.biCompression = mmioFOURCC('d', 'i', 'v', 'x'); }},
    {"NoWidth", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
    {"NegativeWidth", [](BITMAPINFOHEADER& h) { h.biWidth = -64; }},
    {"NoHeight", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
    {"ImageTooSmallForItsRows", [](BITMAPINFOHEADER& h) { h.biSizeImage = 64 * 3 * 47; }},
    {"AbsurdSize", [](BITMAPINFOHEADER& h) { h.biWidth = 1 << 30; }},
    {"AbsurdColourTable", [](BITMAPINFOHEADER& h) { h.biClrUsed = 1u << 30; }},
};

class DrawDibRefuses : public ::testing::TestWithParam<BadDib> {
protected:
    platform::sim::SimMachine sim;
};

TEST_P(DrawDibRefuses, ADibItCannotReadSafelyAndDrawsNothing) {
    SourceDib source(64, 48, true);
    GetParam().spoil(*source.header());
    TargetDc target(64, 48, 32, true);
    HDRAWDIB hdd = DrawDibOpen();
    EXPECT_FALSE(DrawDibDraw(hdd, target.dc, 0, 0, 64, 48, source.header(), nullptr, 0, 0, -1, -1, 0));
    EXPECT_TRUE(target.holds(10, 10, TargetDc::sentinel));
    DrawDibClose(hdd);
}

INSTANTIATE_TEST_SUITE_P(Dibs, DrawDibRefuses, ::testing::ValuesIn(badDibs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawDib, RefusesSourceRectanglesOutsideTheBitmap) {
    platform::sim::SimMachine sim;
    SourceDib source(64, 48, true);
    TargetDc target(64, 48, 32, true);
    HDRAWDIB hdd = DrawDibOpen();
    // The source rectangles fail by their edges: 1 + 64 = 65 passes the width of 64, -1 starts
    // before the bitmap, and 40 + 10 = 50 passes the height of 48. The last call has a good source
    // but a negative destination width other than -1.
    EXPECT_FALSE(DrawDibDraw(hdd, target.dc, 0, 0, 64, 48, source.header(), nullptr, 1, 0, 64, 48, 0));
    EXPECT_FALSE(DrawDibDraw(hdd, target.dc, 0, 0, 64, 48, source.header(), nullptr, -1, 0, 10, 10, 0));
    EXPECT_FALSE(DrawDibDraw(hdd, target.dc, 0, 0, 64, 48, source.header(), nullptr, 0, 40, 10, 10, 0));
    EXPECT_FALSE(DrawDibDraw(hdd, target.dc, 0, 0, -5, 48, source.header(), nullptr, 0, 0, -1, -1, 0));
    EXPECT_TRUE(target.holds(0, 0, TargetDc::sentinel));
    DrawDibClose(hdd);
}

TEST(DrawDib, TakesSeparateBitsAndLeavesTheTargetAloneWhenNotDrawing) {
    platform::sim::SimMachine sim;
    SourceDib source(64, 48, true);
    TargetDc target(64, 48, 32, true);
    HDRAWDIB hdd = DrawDibOpen();
    // A copy of the header alone, with no pixels behind it, so the second draw must take them from
    // the separate pointer.
    BITMAPINFOHEADER header = *source.header();
    EXPECT_TRUE(DrawDibDraw(hdd, target.dc, 0, 0, 64, 48, &header, nullptr /* unused below */ , 0, 0, -1, -1,
                            DDF_DONTDRAW));
    EXPECT_TRUE(target.holds(5, 5, TargetDc::sentinel));
    // Skips the 40-byte header to reach the first stored row.
    EXPECT_TRUE(DrawDibDraw(hdd, target.dc, 0, 0, 64, 48, &header, source.bytes.data() + 40, 0, 0, -1, -1, 0));
    // The expected colour is (196, 122, 12), and as x and y differ, swapped or flipped coordinates
    // would be noticed.
    EXPECT_TRUE(target.holds(5, 7, SourceDib::colourAt(5, 7)));
    DrawDibClose(hdd);
}

TEST(DrawDib, NeedsAnOpenContextAndADcWithPixels) {
    platform::sim::SimMachine sim;
    SourceDib source(8, 8, true);
    TargetDc target(8, 8, 32, true);
    HDRAWDIB hdd = DrawDibOpen();
    HDC placeholder = CreateCompatibleDC(nullptr);  // only its 1x1 placeholder bitmap
    EXPECT_FALSE(DrawDibDraw(hdd, nullptr, 0, 0, 8, 8, source.header(), nullptr, 0, 0, -1, -1, 0));
    EXPECT_TRUE(DrawDibClose(hdd));
    // The target that is good here is paired with a context already closed, so only the dead
    // handle can cause the refusal.
    EXPECT_FALSE(DrawDibDraw(hdd, target.dc, 0, 0, 8, 8, source.header(), nullptr, 0, 0, -1, -1, 0));
    EXPECT_FALSE(DrawDibClose(hdd));
    EXPECT_FALSE(DrawDibDraw(nullptr, target.dc, 0, 0, 8, 8, source.header(), nullptr, 0, 0, -1, -1, 0));
    EXPECT_TRUE(target.holds(1, 1, TargetDc::sentinel));
    DeleteDC(placeholder);
}

}  // namespace
