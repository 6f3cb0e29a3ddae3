// Text: fonts from the platform's font folder, DrawTextA alignment,
// clipping and colour, and a missing font file.
#include <string>

#include "display/display_fixture.h"
#include "display/font_engine.h"

namespace display_test {
namespace {

// COLORREF keeps red in its lowest byte and blue in its third, so the hex digits read in the
// reverse of the usual order.
constexpr COLORREF waitTextColour = 0xB6FFFE;  // red 254, green 255, blue 182

// Where pixels of one colour lie on a surface.
struct Extent {
    // The start values lie outside any surface used here, so the first matching pixel replaces all
    // four edges. With no match they keep those values, so check count before trusting an edge.
    int count = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
};

// The parameter is the colour depth; each test runs once per depth.
class DrawTextTest : public DisplayTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_EQ(openDevice(800, 600, GetParam()), DD_OK);
        ASSERT_EQ(createFlipChain(), DD_OK);
        // The fill comes before GetDC because it locks the surface, which DirectDraw does not
        // allow while a device context is out.
        fillSurface(backBuffer, 0);
        ASSERT_EQ(backBuffer->GetDC(&dc), DD_OK);
    }
    // Runs even when SetUp failed, hence the null checks. The old font goes back first, since a
    // font should not be deleted while selected, and the context is released before the fixture's
    // destructor releases the surfaces.
    void TearDown() override {
        if (font) {
            SelectObject(dc, previousFont);
            DeleteObject(font);
        }
        if (dc) backBuffer->ReleaseDC(dc);
    }

    // The menu's font: 16 high, 8 wide, bold "Courier New".
    void selectMenuFont() {
        font = CreateFontA(16, 8, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_MODERN, "Courier New");
        ASSERT_NE(font, nullptr);
        previousFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }

    // The rectangle is taken by value, so changes made by DrawTextA do not reach the caller.
    // Transparent mode is set on each call; a test of opaque text has to call DrawTextA itself.
    int draw(const char* text, RECT rect, UINT format, COLORREF colour = waitTextColour) {
        SetBoundsRect(dc, &rect, DCB_ENABLE);
        SetTextColor(dc, colour);
        SetBkMode(dc, TRANSPARENT);
        return DrawTextA(dc, text, static_cast<int>(std::string(text).size()), &rect, format);
    }

    // Pixels of exactly this colour, and pixels that are not black at all.
    Extent extentOf(COLORREF colour) {
        return extentWhere([colour](COLORREF pixel) { return pixel == colour; });
    }
    Extent extentOfAnything() {
        return extentWhere([](COLORREF pixel) { return pixel != RGB(0, 0, 0); });
    }
    template <class Matches>
    Extent extentWhere(Matches matches) {
        Extent extent;
        // The bounds match the mode opened in SetUp; a different size there needs a change here.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (matches(GetPixel(dc, x, y))) {
                    ++extent.count;
                    extent.left = std::min(extent.left, x);
                    extent.right = std::max(extent.right, x);
                    extent.top = std::min(extent.top, y);
                    extent.bottom = std::max(extent.bottom, y);
                }
        return extent;
    }

    void clear() { ASSERT_TRUE(BitBlt(dc, 0, 0, 800, 600, nullptr, 0, 0, BLACKNESS)); }

    // The colour as this depth stores it.
    COLORREF stored(COLORREF colour) {
        // At 16 bits a colour loses its low bits, so blue 182 keeps only its top five and may read
        // back as another value. SetPixel returns the colour actually set, which extentOf can then
        // match exactly. The old pixel is put back so that later extents are not disturbed.
        const COLORREF before = GetPixel(dc, 0, 0);
        const COLORREF result = SetPixel(dc, 0, 0, colour);
        SetPixel(dc, 0, 0, before);
        return result;
    }

    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previousFont = nullptr;
};

TEST_P(DrawTextTest, RightAlignedDigitsAppearInTheColourNearTheRightEdgeOnly) {
    selectMenuFont();
    // Two digits of 8 pixels take 16 of the 17, so right-aligned text starts at 513 and its last
    // column is 528. The checks below allow 3 pixels, as a glyph need not fill its cell.
    const RECT rect{512, 495, 512 + 17, 495 + 16};
    EXPECT_GT(draw("15", rect, DT_RIGHT), 0);
    const Extent solid = extentOf(stored(waitTextColour));
    EXPECT_GT(solid.count, 10);
    const Extent any = extentOfAnything();
    // Nothing outside the rectangle...
    EXPECT_GE(any.left, rect.left);
    EXPECT_LT(any.right, rect.right);
    EXPECT_GE(any.top, rect.top);
    EXPECT_LT(any.bottom, rect.bottom);
    // ...and two 8-pixel digits end at its right edge.
    EXPECT_GE(any.right, rect.right - 3);
    EXPECT_GE(any.left, rect.right - 17);
}

TEST_P(DrawTextTest, AlignmentMovesTheText) {
    selectMenuFont();
    // Three digits are 24 pixels wide. In a rectangle from 100 to 300 they cover 100 to 124 on the
    // left, 188 to 212 in the centre, given 2 pixels of slack, and 276 to 300 on the right.
    struct Case {
        UINT format;
        int minLeft, maxRight;
    } cases[] = {
        {DT_LEFT, 100, 100 + 24},
        {DT_CENTER, 200 - 12 - 2, 200 + 12 + 2},
        {DT_RIGHT, 300 - 24, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        clear();
        draw("888", RECT{100, 50, 300, 80}, c.format | DT_SINGLELINE | DT_VCENTER);
        const Extent any = extentOfAnything();
        ASSERT_GT(any.count, 0);
        EXPECT_GE(any.left, c.minLeft);
        EXPECT_LT(any.right, c.maxRight);
        // Centred vertically in 30 pixels: well inside the rectangle.
        EXPECT_GT(any.top, 50);
        EXPECT_LT(any.bottom, 79);
    }
}

TEST_P(DrawTextTest, TextIsClippedToTheRectangleUnlessNoClip) {
    selectMenuFont();
    // Only 4 pixels wide, half of one letter, while the whole text needs 24 and would reach 224.
    // Passing 210 therefore takes ink from the second letter.
    const RECT narrow{200, 200, 204, 216};
    draw("WWW", narrow, DT_LEFT);
    Extent any = extentOfAnything();
    ASSERT_GT(any.count, 0);
    EXPECT_GE(any.left, 200);
    EXPECT_LT(any.right, 204);

    clear();
    draw("WWW", narrow, DT_LEFT | DT_NOCLIP);
    any = extentOfAnything();
    EXPECT_GT(any.right, 210);
}

TEST_P(DrawTextTest, EmptyTextChangesNothing) {
    selectMenuFont();
    EXPECT_EQ(draw("", RECT{0, 0, 800, 600}, DT_CENTER), 0);
    // A length of -1 means the text ends at its zero byte, here at once, so the null rectangle has
    // nothing to position.
    EXPECT_EQ(DrawTextA(dc, "", -1, nullptr, 0), 0);
    EXPECT_EQ(extentOfAnything().count, 0);
}

TEST_P(DrawTextTest, OpaqueModeFillsTheTextCell) {
    selectMenuFont();
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
    RECT rect{10, 10, 200, 40};
    // The result is the text height, 16, so the filled rows run from 10 to 25. Two digits make the
    // cell 16 wide. Pure blue is compared without stored(), which relies on full and zero channels
    // reading back unchanged at both depths.
    EXPECT_EQ(DrawTextA(dc, "12", -1, &rect, DT_LEFT), 16);
    const Extent blue = extentOf(RGB(0, 0, 255));
    EXPECT_EQ(blue.left, 10);
    EXPECT_EQ(blue.top, 10);
    EXPECT_EQ(blue.bottom, 25);
    EXPECT_LE(blue.right, 10 + 16);
}

TEST_P(DrawTextTest, DefaultFontDrawsWithoutASelectedOne) {
    // No font is created, so the member stays null and TearDown has nothing to restore or delete.
    EXPECT_GT(draw("A", RECT{0, 0, 100, 100}, DT_LEFT, RGB(255, 255, 255)), 0);
    EXPECT_GT(extentOfAnything().count, 0);
}

TEST_P(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
    selectMenuFont();
    // The rectangle starts empty, so its final size can only come from the measurement: four
    // digits of 8 pixels wide and one line of 16 high.
    RECT rect{10, 10, 10, 10};
    EXPECT_EQ(DrawTextA(dc, "1234", -1, &rect, DT_CALCRECT), 16);
    EXPECT_EQ(rect.right, 10 + 32);
    EXPECT_EQ(rect.bottom, 10 + 16);
    EXPECT_EQ(extentOfAnything().count, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawTextTest, ::testing::Values(16, 32),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

using MissingFontTest = DisplayTest;

TEST_F(MissingFontTest, IsReportedOnceAndDrawsNothing) {
    // The folder is changed before any font is created, so both requests below meet the missing
    // file.
    platform::machine().service<platform::FontEngine>().folder = sim.driveFolder() + "/no-fonts-here";
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    fillSurface(backBuffer, 0);
    HDC dc = nullptr;
    ASSERT_EQ(backBuffer->GetDC(&dc), DD_OK);

    ::testing::internal::CaptureStderr();
    HFONT first = CreateFontA(16, 8, 0, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 0, 48, "Courier New");
    HFONT second = CreateFontA(16, 8, 0, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 0, 48, "Courier New");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(errors.find("LiberationMono-Bold.ttf"), std::string::npos) << errors;
    // First and last position agree only if the name occurs once. They would also agree if it were
    // absent, which the check above rules out.
    EXPECT_EQ(errors.find("LiberationMono-Bold.ttf"), errors.rfind("LiberationMono-Bold.ttf")) << errors;

    HGDIOBJ previous = SelectObject(dc, first);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT rect{0, 0, 800, 600};
    EXPECT_EQ(DrawTextA(dc, "15", -1, &rect, DT_RIGHT), 0);
    // Samples a grid instead of every pixel. Its steps of 3 across and 7 down are smaller than an
    // 8 by 16 character cell.
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 3) ASSERT_EQ(GetPixel(dc, x, y), RGB(0, 0, 0));
    // This fixture has no TearDown for fonts, so the same order is kept by hand: deselect, delete,
    // then release the context.
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    ASSERT_EQ(backBuffer->ReleaseDC(dc), DD_OK);
}

}  // namespace
}  // namespace display_test
