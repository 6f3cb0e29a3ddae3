// Surface memory: Lock/Unlock, colour-keyed BltFast, Blt, and the surface's
// device context.
#include <cstring>

#include "display/display_fixture.h"

namespace display_test {
namespace {

// Checks DirectDraw surfaces at 16 and 32 bits per pixel by writing pixels through one route and
// reading them back through another. The routes are the pointer from Lock, the GDI device context
// from GetDC, the blits, and the fixture's pixel helpers. SetUp opens an 800x600 device and builds
// the flip chain before each test body, and the DepthCase parameter supplies the raw pixel values
// to expect. GDI answers in COLORREFs instead, so one red is 0xF800 to a 16-bit lock and RGB(255,
// 0, 0) to GetPixel. A test ends its Lock or releases its DC before it looks at the same surface
// by another route.
struct DepthCase {
    int bits;
    uint32_t white, black, red, green;
};

// The 16-bit row is 5-6-5: red fills the top five bits (31 << 11 = 0xF800) and green the middle
// six (63 << 5 = 0x07E0). The 32-bit values leave the top byte zero, so comparisons also require
// that byte to be zero.
const DepthCase depths[] = {
    {16, 0xFFFF, 0x0000, 0xF800, 0x07E0},
    {32, 0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00},
};

class SurfacePixelsTest : public DisplayTest, public ::testing::WithParamInterface<DepthCase> {
protected:
    void SetUp() override {
        // The device has to exist before the flip chain. A fatal failure here keeps the test body
        // from running, so the bodies can use primary and backBuffer without checking them.
        ASSERT_EQ(openDevice(800, 600, GetParam().bits), DD_OK);
        ASSERT_EQ(createFlipChain(), DD_OK);
    }
};

TEST_P(SurfacePixelsTest, LockGivesRowsAtThePitch) {
    IDirectDrawSurface7* surface = nullptr;
    // An odd width, so that rows are padded.
    ASSERT_EQ(createOffscreen(17, 5, &surface), DD_OK);
    DDSURFACEDESC2 desc{};
    // DirectDraw tells the version of the structure by its size, so this must be set before the
    // call.
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 17u);
    EXPECT_EQ(desc.dwHeight, 5u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(GetParam().bits));
    const int bytes = GetParam().bits / 8;
    // Only a lower bound is checked, 34 bytes at 16 bits and 68 at 32, because the amount of
    // padding is the surface's own choice. The writes below therefore step by lPitch and not by
    // the width.
    ASSERT_GE(desc.lPitch, 17 * bytes);
    // The last pixel of each row, written through the pitch...
    for (int y = 0; y < 5; ++y)
        std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + 16 * bytes, &GetParam().red, bytes);
    // The surface is still locked from above. Without DDLOCK_WAIT the second call reports that at
    // once, and the refused lock must not count: one Unlock is enough, and the next finds nothing
    // locked.
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

    // ...is the pixel GDI sees there, and its neighbour is untouched.
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(GetPixel(dc, 16, y), RGB(255, 0, 0)) << y;
        // Nothing has filled this surface, so black here also relies on a new surface starting out
        // zeroed.
        EXPECT_EQ(GetPixel(dc, 15, y), RGB(0, 0, 0)) << y;
    }
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
}

TEST_P(SurfacePixelsTest, LockOfARectanglePointsAtItsCorner) {
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &surface), DD_OK);
    // Right and bottom are exclusive: this covers x 3 to 7 and y 2 to 5.
    RECT area{3, 2, 8, 6};
    DDSURFACEDESC2 desc{};
    desc.dwSize = 124;
    ASSERT_EQ(surface->Lock(&area, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // lpSurface already points at pixel (3, 2), so no offset is added. Adding one would move the
    // write away from the pixel checked below.
    std::memcpy(desc.lpSurface, &GetParam().green, GetParam().bits / 8);
    ASSERT_EQ(surface->Unlock(&area), DD_OK);
    EXPECT_EQ(surfacePixel(surface, 3, 2), GetParam().green);
    EXPECT_EQ(surfacePixel(surface, 2, 2), GetParam().black);

    // x runs from 10 to 19 on a surface 16 wide. A lock is refused outright here, whereas BltFast
    // clips what does not fit.
    RECT outside{10, 10, 20, 12};
    EXPECT_EQ(surface->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_P(SurfacePixelsTest, ColourKeyedBltFastLeavesKeyPixelsOfTheDestinationUntouched) {
    const DepthCase& depth = GetParam();
    IDirectDrawSurface7* cursor = nullptr;
    ASSERT_EQ(createOffscreen(4, 4, &cursor), DD_OK);
    fillSurface(cursor, depth.black);      // transparent
    setSurfacePixel(cursor, 0, 0, depth.white);
    setSurfacePixel(cursor, 1, 1, depth.white);
    // The key is a range from low to high. Equal ends make exactly one colour transparent.
    DDCOLORKEY key{depth.black, depth.black};
    ASSERT_EQ(cursor->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

    fillSurface(backBuffer, depth.red);
    ASSERT_EQ(backBuffer->BltFast(10, 20, cursor, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(surfacePixel(backBuffer, 10, 20), depth.white);
    EXPECT_EQ(surfacePixel(backBuffer, 11, 21), depth.white);
    // This is cursor pixel (1, 0), a key pixel, so the red beneath shows through. (13, 23) is the
    // cursor's last corner, (3, 3), and stays red for the same reason.
    EXPECT_EQ(surfacePixel(backBuffer, 11, 20), depth.red);
    EXPECT_EQ(surfacePixel(backBuffer, 13, 23), depth.red);

    // Without the key every pixel goes over.
    ASSERT_EQ(backBuffer->BltFast(10, 20, cursor, nullptr, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(surfacePixel(backBuffer, 11, 20), depth.black);
}

TEST_P(SurfacePixelsTest, BltFastCopiesASourceRectangleAndClipsAtTheEdges) {
    const DepthCase& depth = GetParam();
    IDirectDrawSurface7* source = nullptr;
    ASSERT_EQ(createOffscreen(32, 32, &source), DD_OK);
    fillSurface(source, depth.green);
    fillSurface(backBuffer, depth.black);
    // At (790, 590) on an 800x600 surface only 10 of the 16 columns and 10 of the 16 rows fit, so
    // (799, 599) is the last pixel written. (789, 599) lies just left of the copy.
    RECT part{0, 0, 16, 16};
    // Near the bottom-right corner: only what fits is copied.
    ASSERT_EQ(backBuffer->BltFast(790, 590, source, &part, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(surfacePixel(backBuffer, 790, 590), depth.green);
    EXPECT_EQ(surfacePixel(backBuffer, 799, 599), depth.green);
    EXPECT_EQ(surfacePixel(backBuffer, 789, 599), depth.black);
    // Entirely off the surface: nothing, no fault.
    EXPECT_EQ(backBuffer->BltFast(5000, 5000, source, &part, DDBLTFAST_WAIT), DD_OK);
}

TEST_P(SurfacePixelsTest, BltFastWithoutASetKeyIsRefused) {
    IDirectDrawSurface7* source = nullptr;
    ASSERT_EQ(createOffscreen(4, 4, &source), DD_OK);
    // The flag asks for a key but SetColorKey was never called on the source. The call has to fail
    // and not fall back to a plain copy.
    EXPECT_EQ(backBuffer->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
}

TEST_P(SurfacePixelsTest, BltCopiesBetweenRectanglesWithinOneSurface) {
    const DepthCase& depth = GetParam();
    fillSurface(primary, depth.black);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setSurfacePixel(primary, 100 + x, 100 + y, depth.white);
    IDirectDrawSurface7* work = nullptr;
    ASSERT_EQ(createOffscreen(32, 32, &work), DD_OK);
    // The white square covers 100 to 103 both ways. Taken from 98, it lands on 2 to 5 in work,
    // with black at 1 and 6 on either side.
    RECT from{98, 98, 106, 106};
    RECT to{0, 0, 8, 8};
    ASSERT_EQ(work->Blt(&to, primary, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(surfacePixel(work, 1, 1), depth.black);
    EXPECT_EQ(surfacePixel(work, 2, 2), depth.white);
    EXPECT_EQ(surfacePixel(work, 5, 5), depth.white);
    EXPECT_EQ(surfacePixel(work, 6, 6), depth.black);
    // Overlapping move inside one surface keeps the picture.
    RECT shifted{102, 102, 110, 110};
    // Source and destination share 102 to 105, and the square should move to 104 to 107. A plain
    // top-left-first copy would overwrite (103, 103) with black before reading it for (107, 107),
    // and would carry new white from (104, 104) into (108, 108). The last two checks catch both.
    ASSERT_EQ(primary->Blt(&shifted, primary, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(surfacePixel(primary, 104, 104), depth.white);
    EXPECT_EQ(surfacePixel(primary, 107, 107), depth.white);
    EXPECT_EQ(surfacePixel(primary, 108, 108), depth.black);
}

TEST_P(SurfacePixelsTest, BltStretchesAndHonoursTheSourceKey) {
    const DepthCase& depth = GetParam();
    IDirectDrawSurface7* source = nullptr;
    ASSERT_EQ(createOffscreen(2, 1, &source), DD_OK);
    setSurfacePixel(source, 0, 0, depth.white);
    setSurfacePixel(source, 1, 0, depth.black);
    DDCOLORKEY key{depth.black, depth.black};
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    fillSurface(backBuffer, depth.red);
    // Two source pixels across eight columns give four columns each, and the single source row
    // fills both rows. Row 1 is checked below because it exists only through the vertical stretch.
    // The black half matches the key, so red stays there.
    RECT to{0, 0, 8, 2};
    ASSERT_EQ(backBuffer->Blt(&to, source, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(surfacePixel(backBuffer, x, 1), depth.white) << x;
    for (int x = 4; x < 8; ++x) EXPECT_EQ(surfacePixel(backBuffer, x, 1), depth.red) << x;
}

TEST_P(SurfacePixelsTest, SurfaceDcReadsAndWritesPixelsInColourRefs) {
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &surface), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    HDC again = nullptr;
    // A surface hands out one DC at a time. The refused call leaves the first DC usable, as the
    // writes below show.
    EXPECT_EQ(surface->GetDC(&again), DDERR_DCALREADYCREATED);
    // SetPixel returns the colour actually stored. Black and white are exact at both depths, so
    // the result can be compared directly.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetPixel(dc, 3, 4, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(255, 255, 255));
    // Valid columns are 0 to 15, so 16 is the first one outside. Both reading and writing outside
    // report CLR_INVALID.
    EXPECT_EQ(GetPixel(dc, 16, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, -1, 0, RGB(1, 2, 3)), CLR_INVALID);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(surface->ReleaseDC(dc), DDERR_NODC);
    // A released DC reaches nothing any more.
    EXPECT_EQ(GetPixel(dc, 3, 4), CLR_INVALID);
    EXPECT_EQ(surfacePixel(surface, 3, 4), GetParam().white);
    EXPECT_EQ(surfacePixel(surface, 0, 0), GetParam().black);
}

TEST_P(SurfacePixelsTest, FindingTheSurfacesOwnValueForBlack) {
    // What a cursor's set-up does: black through the DC, then the first word
    // of the locked memory masked to the depth.
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &surface), DD_OK);
    // White makes the later black visible, and it also leaves pixel 1 white, which matters when
    // four bytes are read below.
    fillSurface(surface, GetParam().white);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    const COLORREF kept = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, RGB(0, 0, 0));
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = 124;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    uint32_t word;
    // At 16 bits these four bytes hold two pixels, the black one in the low half and a white one
    // above it: 0xFFFF0000. The mask 0xFFFF leaves 0. At 32 bits the mask is skipped, since
    // shifting a 32-bit value by 32 is undefined.
    std::memcpy(&word, desc.lpSurface, 4);
    if (desc.ddpfPixelFormat.dwRGBBitCount < 32) word &= (1u << desc.ddpfPixelFormat.dwRGBBitCount) - 1;
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(word, GetParam().black);
    EXPECT_EQ(kept, RGB(255, 255, 255));
}

TEST_P(SurfacePixelsTest, OffscreenSurfacesNeedAUsableSize) {
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(createOffscreen(0, 16, &surface), DDERR_INVALIDPARAMS);
    EXPECT_EQ(createOffscreen(16, 100000, &surface), DDERR_INVALIDPARAMS);
    DDSURFACEDESC2 noSize = offscreenDesc(16, 16);
    // The size flags are dropped here, so a width and height in the structure no longer count as
    // given.
    noSize.dwFlags = DDSD_CAPS;
    EXPECT_EQ(device->CreateSurface(&noSize, &surface, nullptr), DDERR_INVALIDPARAMS);
    // The pointer began null and the three refused calls must leave it so.
    EXPECT_EQ(surface, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, SurfacePixelsTest, ::testing::ValuesIn(depths),
                         [](const auto& info) { return "Bits" + std::to_string(info.param.bits); });

}  // namespace
}  // namespace display_test
