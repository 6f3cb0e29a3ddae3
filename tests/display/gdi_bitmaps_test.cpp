// Memory DCs, DIB sections, the program's bitmaps, StretchBlt onto surfaces,
// and the pixel view behind a DC.
#include <cstring>
#include <vector>

#include "kernel/process.h"
#include "display/dc_access.h"
#include "display/display_fixture.h"

namespace display_test {
namespace {

// A 24-bit DIB section, bottom-up like a resource, with one colour per
// quarter: top-left red, top-right green, bottom-left blue, bottom-right white.
struct QuarterDib {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;

    // Creates the section, paints the quarters directly into its memory, and leaves it selected
    // into a memory DC ready for use as a blit source or target.
    explicit QuarterDib(int side) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = side;
        // A positive height makes the DIB bottom-up, so row 0 in memory is the lowest row of the
        // picture.
        info.bmiHeader.biHeight = side;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // DIB rows are padded to a multiple of four bytes: side 4 gives 12 bytes with no padding,
        // side 5 gives 15 rounded up to 16.
        const int stride = (side * 3 + 3) / 4 * 4;
        for (int row = 0; row < side; ++row) {
            const bool bottom = row < side / 2;  // rows are stored bottom-up
            for (int x = 0; x < side; ++x) {
                const bool right = x >= side / 2;
                COLORREF c = bottom ? (right ? RGB(255, 255, 255) : RGB(0, 0, 255))
                                    : (right ? RGB(0, 255, 0) : RGB(255, 0, 0));
                uint8_t* p = static_cast<uint8_t*>(bits) + row * stride + x * 3;
                // 24-bit DIB pixels are stored as blue, green, red, the reverse of the order in
                // RGB().
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    // The bitmap has to leave the DC before it is deleted, because DeleteObject refuses a selected
    // bitmap.
    ~QuarterDib() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// The parameter is the display depth in bits.
class StretchBltTest : public DisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(StretchBltTest, TwentyFourBitDibStretchesOntoTheSurface) {
    ASSERT_EQ(openDevice(800, 600, GetParam()), DD_OK);
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &surface), DD_OK);
    QuarterDib dib(4);
    ASSERT_NE(dib.bitmap, nullptr);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    // Stretching 4x4 to 16x16 turns each source pixel into a 4x4 block, so a quarter covers 8x8
    // pixels. The probes sit on both sides of the border between 7 and 8.
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 16, 16, dib.dc, 0, 0, 4, 4, SRCCOPY));
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {{0, 0, RGB(255, 0, 0)},    {7, 7, RGB(255, 0, 0)},        {8, 0, RGB(0, 255, 0)},
                  {15, 7, RGB(0, 255, 0)},   {0, 8, RGB(0, 0, 255)},        {7, 15, RGB(0, 0, 255)},
                  {8, 8, RGB(255, 255, 255)}, {15, 15, RGB(255, 255, 255)}};
    for (const Probe& probe : probes) EXPECT_EQ(GetPixel(dc, probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    // The DC goes back before the surface is read directly.
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    const uint32_t red = GetParam() == 16 ? 0xF800 : 0xFF0000;
    // This checks the stored value in the surface's own format, where GetPixel above answered with
    // a converted COLORREF.
    EXPECT_EQ(surfacePixel(surface, 3, 3), red);
}

// The generator gives the cases the names Bits16 and Bits32.
INSTANTIATE_TEST_SUITE_P(Depths, StretchBltTest, ::testing::Values(16, 32),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

using GdiBitmapsTest = DisplayTest;

TEST_F(GdiBitmapsTest, BitBltCopiesBetweenMemoryDcsAndClips) {
    QuarterDib from(4);
    QuarterDib to(4);
    // Clear the target to black through a fill.
    ASSERT_TRUE(BitBlt(to.dc, 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
    // The 4x4 block starts at 2,2 of a 4x4 target, so just 2x2 pixels fit. They come from the
    // source's top-left quarter, which is red; pixel 1,1 lies outside the block and stays black.
    ASSERT_TRUE(BitBlt(to.dc, 2, 2, 4, 4, from.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(to.dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(to.dc, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(to.dc, 3, 3), RGB(255, 0, 0));
    // A raster operation that would combine source and target is refused.
    EXPECT_FALSE(BitBlt(to.dc, 0, 0, 4, 4, from.dc, 0, 0, 0x00EE0086 /* SRCPAINT */));
}

TEST_F(GdiBitmapsTest, MemoryDcWithoutADibHasNoPixels) {
    // A new memory DC has no DIB selected, so there is no pixel memory to hand out and GetPixel
    // answers CLR_INVALID.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    platform::PixelTarget target;
    EXPECT_FALSE(platform::deviceContextPixels(dc, target));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_TRUE(DeleteDC(dc));
    // The first call ended the handle, so deleting it again has to fail.
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiBitmapsTest, DeviceContextPixelsWalksABottomUpDibTopRowFirst) {
    QuarterDib dib(4);
    platform::PixelTarget target;
    ASSERT_TRUE(platform::deviceContextPixels(dib.dc, target));
    EXPECT_EQ(target.width, 4);
    EXPECT_EQ(target.height, 4);
    EXPECT_EQ(target.bitsPerPixel, 24);
    // The negative pitch lets row(0) be the top of the picture: it points at the last stored row,
    // and each step down moves 12 bytes back in memory.
    EXPECT_EQ(target.pitch, -12);
    const uint8_t* topLeft = target.row(0);
    EXPECT_EQ(topLeft[2], 255);  // red, B G R order
    EXPECT_EQ(topLeft[0], 0);
    // Three rows down and three pixels of three bytes to the right, which is the white corner.
    const uint8_t* bottomRight = target.row(3) + 3 * 3;
    EXPECT_EQ(bottomRight[0], 255);
    EXPECT_EQ(bottomRight[1], 255);
}

TEST_F(GdiBitmapsTest, DeviceContextPixelsOfASurfaceDc) {
    ASSERT_EQ(openDevice(800, 600, 16), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(backBuffer->GetDC(&dc), DD_OK);
    platform::PixelTarget target;
    ASSERT_TRUE(platform::deviceContextPixels(dc, target));
    EXPECT_EQ(target.width, 800);
    EXPECT_EQ(target.height, 600);
    EXPECT_EQ(target.bitsPerPixel, 16);
    // 800 pixels of two bytes each, plus padding if the surface has it.
    EXPECT_GE(target.pitch, 1600);
    // Writes through the view into the first pixel of the last row. The value is found in the
    // surface after ReleaseDC, so the view refers to the surface's memory and is no copy.
    target.row(599)[0] = 0x1F;  // blue, low byte
    ASSERT_EQ(backBuffer->ReleaseDC(dc), DD_OK);
    // The view is tied to the DC's lifetime: once released, the handle gives no pixels.
    EXPECT_FALSE(platform::deviceContextPixels(dc, target));
    EXPECT_EQ(surfacePixel(backBuffer, 0, 599), 0x001Fu);
}

TEST_F(GdiBitmapsTest, SelectedBitmapCannotBeDeletedOrSelectedTwice) {
    QuarterDib dib(4);
    // The helper keeps the bitmap selected in its own DC, which blocks deletion.
    EXPECT_FALSE(DeleteObject(dib.bitmap));
    HDC other = CreateCompatibleDC(nullptr);
    // A bitmap can be in one DC at a time; the refusal is a null return.
    EXPECT_EQ(SelectObject(other, dib.bitmap), nullptr);
    DeleteDC(other);
}

TEST_F(GdiBitmapsTest, UnsupportedDibsAreRefused) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biCompression = BI_RGB;
    // Starting from a non-null value shows that the refused call itself sets the pointer to null.
    void* bits = reinterpret_cast<void*>(1);
    for (WORD depth : {1, 4, 16}) {
        info.bmiHeader.biBitCount = depth;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << depth;
        EXPECT_EQ(bits, nullptr);
    }
    info.bmiHeader.biBitCount = 32;
    // The depth has moved off the refused ones, and now the width of zero is the reason for the
    // refusal.
    info.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

// Resources for LoadImageA: a 3x2 24-bit bitmap 131, rows bottom-up.
const BYTE cursorBits[] = {
    // bottom row: blue, white, black, padding
    0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0, 0, 0,
    // top row: red, green, grey, padding
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0x80, 0x80, 0, 0, 0,
};
// The entry holds the id, width, height, depth and pixel rows.
const BitmapResource bitmapTable[] = {{131, 3, 2, 24, cursorBits}};
// The number after the table is its length and has to follow any change to it.
const ProgramResources resourceTable{nullptr, 0, bitmapTable, 1};

class LoadImageTest : public DisplayTest {
protected:
    // The process keeps a pointer to the table, which works because the table is a constant that
    // outlives each test.
    void SetUp() override { platform::machine().service<platform::Process>().resources = &resourceTable; }
};

TEST_F(LoadImageTest, ResourceBitmapComesBackAsADibSection) {
    // Width and height of 0 ask for the size stored in the resource.
    HANDLE image = LoadImageA(platform::programInstance(), MAKEINTRESOURCEA(131), IMAGE_BITMAP, 0, 0,
                              LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(image, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(info.bmPlanes, 1);
    // Three pixels take 9 bytes, padded to 12.
    EXPECT_EQ(info.bmWidthBytes, 12);
    ASSERT_NE(info.bmBits, nullptr);
    // The rows come back byte for byte in the resource's bottom-up order, padding included.
    EXPECT_EQ(std::memcmp(info.bmBits, cursorBits, sizeof(cursorBits)), 0);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, image);
    // GetPixel counts rows from the top, so y = 0 reads the second row of the array and y = 1 the
    // first.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    // Deselecting comes first, otherwise the DeleteObject below would fail.
    SelectObject(dc, previous);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(image));
}

TEST_F(LoadImageTest, AnotherSizeStretchesThePicture) {
    // Twice the resource's 3x2 in both directions; the result has to be a bitmap of the requested
    // size.
    HANDLE image = LoadImageA(platform::programInstance(), MAKEINTRESOURCEA(131), IMAGE_BITMAP, 6, 4,
                              LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(image, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 4);
    DeleteObject(image);
}

TEST_F(LoadImageTest, UnknownResourcesAndKindsGiveNothing) {
    const HINSTANCE self = platform::programInstance();
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(132), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    // Read directly after the failed lookup, before another call can change the error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // The id exists, but as a bitmap, so asking for an icon gives null.
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(131), IMAGE_ICON, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImageA(self, "cursor.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(131), IMAGE_BITMAP, 0, 0, 0), nullptr);
    // "#131" is the text form of the integer id 131 and finds the same resource.
    HANDLE byName = LoadImageA(self, "#131", IMAGE_BITMAP, 0, 0, 0);
    EXPECT_NE(byName, nullptr);
    DeleteObject(byName);
}

TEST_F(LoadImageTest, CursorPictureCopiedOntoASurfaceLikeAProgramDoes) {
    ASSERT_EQ(openDevice(800, 600, 32), DD_OK);
    HANDLE image = LoadImageA(platform::programInstance(), MAKEINTRESOURCEA(131), IMAGE_BITMAP, 3, 2,
                              LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    BITMAP info{};
    GetObjectA(image, sizeof(info), &info);
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(createOffscreen(info.bmWidth, info.bmHeight, &surface), DD_OK);
    // Restore has to succeed on a surface that was not lost.
    ASSERT_EQ(surface->Restore(), DD_OK);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, image);
    DDSURFACEDESC2 desc{};
    desc.dwSize = 124;
    ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    // The surface was created with the bitmap's size, so this copy is one to one.
    EXPECT_TRUE(StretchBlt(dc, 0, 0, desc.dwWidth, desc.dwHeight, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY));
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(image);
    EXPECT_EQ(surfacePixel(surface, 0, 0), 0xFF0000u);
    // The lower row of the picture is blue, white, black, so x = 1 is white and x = 2 black. The
    // values are raw 32-bit pixels, not COLORREFs.
    EXPECT_EQ(surfacePixel(surface, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(surfacePixel(surface, 2, 1), 0x000000u);
}

TEST_F(GdiBitmapsTest, BoundsRectIsRecorded) {
    QuarterDib dib(4);
    RECT area{1, 2, 3, 4};
    // SetBoundsRect answers with the state before the call, here still disabled.
    const UINT before = SetBoundsRect(dib.dc, &area, DCB_ENABLE);
    EXPECT_TRUE(before & DCB_DISABLE);
    // A null rectangle with no flags changes nothing and so reads the state left by the first
    // call.
    const UINT after = SetBoundsRect(dib.dc, nullptr, 0);
    EXPECT_TRUE(after & DCB_ENABLE);
    EXPECT_EQ(SetBoundsRect(nullptr, &area, DCB_ENABLE), 0u);
}

}  // namespace
}  // namespace display_test
