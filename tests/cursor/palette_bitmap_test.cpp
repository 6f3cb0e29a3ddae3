// 8-bit bitmaps with a colour table: DIB sections, bitmap resources loaded
// with LoadImageA, and StretchBlt from them onto deeper targets.
#include <cstring>

#include "cursor/cursor_fixture.h"

namespace {

// Covers bitmaps whose pixels are indexes into a small colour table. One test builds such a bitmap
// in memory, stretches it onto a 32-bit target and draws back onto it; the other loads one from
// the program's resources. Both select the bitmap into a memory DC and compare GetPixel() results
// with the expected table colours.
struct PaletteInfo {
    BITMAPINFOHEADER header;
    // Follows the header directly, as in BITMAPINFO, so a pointer to the whole can be cast to that
    // type.
    RGBQUAD colours[3];
};

TEST_F(CursorTest, AnEightBitDibSectionDrawsInItsTableColours) {
    PaletteInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 4;
    info.header.biHeight = 2;  // bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 3;
    // RGBQUAD lists blue, green, red and a reserved byte, the reverse of the RGB() macro's order.
    info.colours[0] = {0, 0, 0, 0};
    info.colours[1] = {255, 0, 0, 0};      // blue
    info.colours[2] = {128, 192, 192, 0};  // red 192, green 192, blue 128
    void* bits = nullptr;
    HBITMAP paletted = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(paletted, nullptr);
    BITMAP size{};
    ASSERT_EQ(GetObjectA(paletted, sizeof(size), &size), static_cast<int>(sizeof(size)));
    EXPECT_EQ(size.bmBitsPixel, 8);
    EXPECT_EQ(size.bmWidthBytes, 4);
    // The bottom row comes first in memory. Four one-byte pixels already fill a multiple of four
    // bytes, so no padding is needed.
    const BYTE rows[8] = {1, 1, 1, 1, /* top: */ 2, 0, 2, 7};
    std::memcpy(bits, rows, sizeof(rows));

    BITMAPINFO deep{};
    deep.bmiHeader = info.header;
    deep.bmiHeader.biBitCount = 32;
    deep.bmiHeader.biClrUsed = 0;
    deep.bmiHeader.biWidth = 8;
    // A negative height makes the target top-down. At 8x4 it is twice the source's size each way.
    deep.bmiHeader.biHeight = -4;
    void* deepBits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &deep, DIB_RGB_COLORS, &deepBits, nullptr, 0);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, paletted);
    HGDIOBJ oldTo = SelectObject(to, target);
    EXPECT_EQ(GetPixel(from, 0, 0), RGB(192, 192, 128));
    EXPECT_TRUE(StretchBlt(to, 0, 0, 8, 4, from, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(to, 0, 0), RGB(192, 192, 128));
    // Each source pixel covers a 2x2 block, so (2, 1) comes from source (1, 0), index 0, and (7,
    // 3) from source (3, 1), index 1.
    EXPECT_EQ(GetPixel(to, 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(to, 7, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(to, 6, 0), RGB(0, 0, 0));  // index 7 lies beyond the table: black
    // Drawing on it picks the nearest colour of the table.
    EXPECT_EQ(SetPixel(from, 1, 1, RGB(10, 0, 240)), RGB(0, 0, 255));
    // Pixel (1, 1) lies in the bottom row, so its index is the second byte of the memory.
    EXPECT_EQ(static_cast<const BYTE*>(bits)[1], 1);
    // A bitmap cannot be deleted while it is selected into a DC, so the old objects go back first.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(paletted);
    DeleteObject(target);
}

TEST_F(CursorTest, BitmapResource131LoadsAsAnEightBitDibSection) {
    // LR_CREATEDIBSECTION keeps the resource's own 8-bit format instead of converting it to the
    // display's.
    HANDLE image = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(131), IMAGE_BITMAP, 16, 16,
                              LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    BITMAP size{};
    ASSERT_EQ(GetObjectA(image, sizeof(size), &size), static_cast<int>(sizeof(size)));
    EXPECT_EQ(size.bmWidth, 16);
    EXPECT_EQ(size.bmHeight, 16);
    EXPECT_EQ(size.bmBitsPixel, 8);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, image);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, 15, 0), RGB(0, 0, 0));
    SelectObject(dc, previous);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(image));
}

}  // namespace
