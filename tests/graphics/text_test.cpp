// drawText on a 32-bit memory DC: right-aligned digits in the given colour,
// inside the rectangle, on a transparent background; an empty text draws nothing.
#include "graphics/text.h"

#include "sim/sim_machine.h"

#include <gtest/gtest.h>

namespace {

class DrawTextTest : public ::testing::Test {
protected:
    static constexpr int width = 200, height = 60;

    // A fatal assertion in SetUp keeps the test body from running, so the tests can use the DC,
    // bitmap and font without checking them again.
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes row 0 the top row, so pixels[y * width + x] uses the same
        // coordinates as drawing on the DC.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The pixel memory belongs to the bitmap and is valid only until the bitmap is deleted.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        SelectObject(dc, bitmap);
        for (int i = 0; i < width * height; ++i) pixels[i] = background;
        // Antialiasing is turned off because blended edge pixels would fail the exact colour
        // comparison.
        font = CreateFontA(24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           NONANTIALIASED_QUALITY, FIXED_PITCH, "Courier New");
        ASSERT_NE(font, nullptr);
        SelectObject(dc, font);
    }

    void TearDown() override {
        // The DC goes first: GDI does not delete a bitmap or font properly while it is still
        // selected into a DC.
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteObject(font);
    }

    // Bounds of the pixels that are not the background.
    RECT drawnArea() const {
        // Starts inside out so that the first drawn pixel sets all four sides. Right and bottom
        // are exclusive: a single pixel at (30, 12) gives {30, 12, 31, 13}. With nothing drawn,
        // left stays 200 and right stays -1.
        RECT area = {width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[y * width + x] != background) {
                    area.left = std::min<LONG>(area.left, x);
                    area.top = std::min<LONG>(area.top, y);
                    area.right = std::max<LONG>(area.right, x + 1);
                    area.bottom = std::max<LONG>(area.bottom, y + 1);
                }
        return area;
    }

    // Differs from every text colour used here, so a drawn pixel cannot be mistaken for
    // background.
    static constexpr uint32_t background = 0x00102030;
    platform::sim::SimMachine sim;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    uint32_t* pixels = nullptr;
};

TEST_F(DrawTextTest, RightAlignedDigitsInTheirColourInsideTheRectangle) {
    // The four numbers are x, y, width and height, so the rectangle ends at 20 + 150 = 170 and 10
    // + 30 = 40.
    drawText(dc, "15", 20, 10, 150, 30, DT_RIGHT, RGB(255, 200, 0));
    RECT area = drawnArea();
    ASSERT_LT(area.left, area.right) << "nothing drawn";
    EXPECT_GE(area.left, 20);
    EXPECT_GE(area.top, 10);
    EXPECT_LE(area.right, 170);
    EXPECT_LE(area.bottom, 40);
    EXPECT_GT(area.left, 20 + 75) << "right-aligned text starts in the right half";
    EXPECT_GE(area.right, 170 - 8) << "and ends near the right edge";
    for (int i = 0; i < width * height; ++i) {
        if (pixels[i] == background) continue;
        // RGB() keeps red in its low byte, while the bitmap's word has red above green above blue,
        // so (255, 200, 0) reads back as FFC800. The mask drops the unused top byte.
        ASSERT_EQ(pixels[i] & 0xFFFFFF, 0xFFC800u) << "pixel " << i;
    }
}

TEST_F(DrawTextTest, LeftAlignedTextStartsAtTheLeftEdge) {
    drawText(dc, "15", 20, 10, 150, 30, DT_LEFT, RGB(0, 0, 255));
    RECT area = drawnArea();
    ASSERT_LT(area.left, area.right);
    EXPECT_LT(area.left, 20 + 10);
}

TEST_F(DrawTextTest, EmptyTextChangesNoPixel) {
    drawText(dc, "", 20, 10, 150, 30, DT_RIGHT, RGB(255, 255, 255));
    RECT area = drawnArea();
    // The untouched starting value of drawnArea, which shows that no pixel changed.
    EXPECT_EQ(area.right, -1);
}

}  // namespace
