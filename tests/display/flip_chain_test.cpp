// The primary flip chain: creation with and without video memory, Flip to
// the host display, lost surfaces, and a driver that is still drawing.
#include "display/display_fixture.h"

namespace display_test {
namespace {

using FlipChainTest = DisplayTest;

// Drives a simulated adapter through the DirectDraw interface and compares the answers with what
// the host display captured. A typical test opens a device, creates a primary with one back
// buffer, then flips and reads back pixels, caps or the number of presented frames. The fixture's
// device, primary and backBuffer pointers carry the state between these steps, so the device has
// to be open before a chain is created. Adapter settings script hardware conditions such as absent
// video memory, lost surfaces or a busy driver, and must be set before the call they are meant to
// affect.
TEST_F(FlipChainTest, VideoMemoryChainIsCreatedWhenTheAdapterHasIt) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(true), DD_OK);
    DDSCAPS2 caps{};
    ASSERT_EQ(primary->GetCaps(&caps), DD_OK);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_VIDEOMEMORY);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_PRIMARYSURFACE);
    ASSERT_EQ(backBuffer->GetCaps(&caps), DD_OK);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_BACKBUFFER);
}

// Walks the fallback a caller needs: an explicit request for video memory fails, and a second
// request without that demand gets a chain in system memory.
TEST_F(FlipChainTest, WithoutVideoMemoryOnlyTheSecondRequestSucceeds) {
    adapter().hasVideoMemory = false;
    ASSERT_EQ(openDevice(), DD_OK);
    DDSURFACEDESC2 desc = flipChainDesc(true);
    EXPECT_EQ(device->CreateSurface(&desc, &primary, nullptr), DDERR_OUTOFVIDEOMEMORY);
    // The failed call must leave the pointer null, because the next step creates into the same
    // fixture member.
    EXPECT_EQ(primary, nullptr);
    ASSERT_EQ(createFlipChain(false), DD_OK);
    DDSCAPS2 caps{};
    ASSERT_EQ(primary->GetCaps(&caps), DD_OK);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    EXPECT_FALSE(caps.dwCaps & DDSCAPS_VIDEOMEMORY);
}

TEST_F(FlipChainTest, ScriptedCreateSurfaceFailureIsAnswered) {
    ASSERT_EQ(openDevice(), DD_OK);
    // Set after openDevice, so the scripted error meets the surface creation and not the opening
    // of the device.
    adapter().createSurfaceResult = DDERR_GENERIC;
    EXPECT_EQ(createFlipChain(false), DDERR_GENERIC);
    EXPECT_EQ(primary, nullptr);
}

TEST_F(FlipChainTest, FlipChainNeedsExclusiveMode) {
    // The device is created by hand here so that its cooperative level is DDSCL_NORMAL, under
    // which a flipping primary is refused.
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(createFlipChain(false), DDERR_NOEXCLUSIVEMODE);
}

TEST_F(FlipChainTest, SurfacesHaveTheModesSizeAndDepth) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        // Both depths run inside one test, so the device and surfaces of the previous pass have to
        // go before the next openDevice.
        releaseAll();
        ASSERT_EQ(openDevice(800, 600, bits), DD_OK);
        ASSERT_EQ(createFlipChain(), DD_OK);
        for (IDirectDrawSurface7* surface : {primary, backBuffer}) {
            DDSURFACEDESC2 desc{};
            desc.dwSize = 124;
            ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
            EXPECT_EQ(desc.dwWidth, 800u);
            EXPECT_EQ(desc.dwHeight, 600u);
            EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(bits));
            // The pitch is in bytes and may include padding, hence "at least": 1600 for 800 pixels
            // at 16 bits, 3200 at 32 bits.
            EXPECT_GE(desc.lPitch, 800 * bits / 8);
        }
    }
}

TEST_F(FlipChainTest, FlipPresentsTheBackBuffersPixels) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        releaseAll();
        // Without this the frame captured in the 16-bit pass could still be in the list, and the
        // size check below would fail in the 32-bit pass.
        sim.display.frames.clear();
        ASSERT_EQ(openDevice(800, 600, bits), DD_OK);
        ASSERT_EQ(createFlipChain(), DD_OK);
        // At 16 bits the layout is 5-6-5, so 0xF800 is full red and 0x001F full blue; both must
        // expand to 255 in the captured frame.
        const uint32_t red = bits == 16 ? 0xF800 : 0xFF0000;
        const uint32_t blue = bits == 16 ? 0x001F : 0x0000FF;
        fillSurface(backBuffer, red);
        // The last pixel of the last row gets its own colour, so a wrong pitch, a missing row or a
        // flipped image shows up at 799,599.
        setSurfacePixel(backBuffer, 799, 599, blue);
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
        ASSERT_EQ(sim.display.frames.size(), 1u);
        const platform::sim::CapturedFrame& frame = sim.display.frames.back();
        EXPECT_EQ(frame.width, 800);
        EXPECT_EQ(frame.height, 600);
        EXPECT_EQ(frame.bitsPerPixel, bits);
        EXPECT_EQ(frame.rgb(0, 0), (platform::sim::PixelRgb{255, 0, 0}));
        EXPECT_EQ(frame.rgb(400, 300), (platform::sim::PixelRgb{255, 0, 0}));
        EXPECT_EQ(frame.rgb(799, 599), (platform::sim::PixelRgb{0, 0, 255}));
        // The old front is now the back buffer, and the primary shows red.
        EXPECT_EQ(surfacePixel(primary, 0, 0), red);
    }
}

// The interface pointers keep their roles while the pixels behind them change places. After one
// flip primary reads 0x222222 and backBuffer 0x111111; a second flip brings 0x111111 to the front
// again, which shows that the two buffers are exchanged and not copied.
TEST_F(FlipChainTest, FlipSwapsFrontAndBack) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    fillSurface(primary, 0x111111);
    fillSurface(backBuffer, 0x222222);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(surfacePixel(primary, 5, 5), 0x222222u);
    EXPECT_EQ(surfacePixel(backBuffer, 5, 5), 0x111111u);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(surfacePixel(primary, 5, 5), 0x111111u);
    EXPECT_EQ(sim.display.presentedCount, 2u);
}

TEST_F(FlipChainTest, FlipOnlyWorksOnThePrimary) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    EXPECT_EQ(backBuffer->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    // A refused flip must not reach the host display.
    EXPECT_EQ(sim.display.presentedCount, 0u);
}

TEST_F(FlipChainTest, LostChainAnswersUntilRestored) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    // The loss happens during the next flip, so that flip itself already answers DDERR_SURFACELOST
    // and presents nothing.
    adapter().loseSurfacesOnNextFlip();
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
    EXPECT_EQ(sim.display.presentedCount, 0u);
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(backBuffer->IsLost(), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(backBuffer->GetDC(&dc), DDERR_SURFACELOST);
    // The loss is lasting: a further flip is refused as well until Restore is called.
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);

    // Restoring the primary restores the whole chain.
    ASSERT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(primary->IsLost(), DD_OK);
    EXPECT_EQ(backBuffer->IsLost(), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
    // Counts just the flip after Restore; the two refused ones left no frame behind.
    EXPECT_EQ(sim.display.presentedCount, 1u);
}

TEST_F(FlipChainTest, StillDrawingIsAnsweredTheScriptedNumberOfTimes) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    // The script is a countdown: three flips are answered as still drawing without presenting, and
    // the fourth goes through.
    adapter().stillDrawingOnNextFlips(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_WASSTILLDRAWING) << i;
    EXPECT_EQ(sim.display.presentedCount, 0u);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(sim.display.presentedCount, 1u);
}

TEST_F(FlipChainTest, FlipWithWaitWaitsOutTheDriver) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    adapter().stillDrawingOnNextFlips(5);
    // With DDFLIP_WAIT the five busy answers are used up inside this one call, which then
    // presents.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // This flip does not wait, so its success shows that no busy answer was left over.
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(sim.display.presentedCount, 2u);
}

TEST_F(FlipChainTest, FlipWhileTheBackBuffersDcIsOutIsBusy) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(backBuffer->GetDC(&dc), DD_OK);
    // A DC gives direct access to the back buffer's pixels, so the buffers may not change places
    // until it is released.
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACEBUSY);
    ASSERT_EQ(backBuffer->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
}

// Two buffers are told apart by colour. After the flip the primary shows 0x00BB00, and
// FlipToGDISurface brings back the buffer that was in front at creation, with 0x0000AA. That
// return is presented too, so the count goes from 1 to 2.
TEST_F(FlipChainTest, FlipToGdiSurfaceShowsTheFirstBufferAgain) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    fillSurface(primary, 0x0000AA);
    fillSurface(backBuffer, 0x00BB00);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    ASSERT_EQ(device->FlipToGDISurface(), DD_OK);
    EXPECT_EQ(surfacePixel(primary, 0, 0), 0x0000AAu);
    EXPECT_EQ(sim.display.presentedCount, 2u);
    // Already in front: nothing to do.
    ASSERT_EQ(device->FlipToGDISurface(), DD_OK);
    EXPECT_EQ(sim.display.presentedCount, 2u);
}

TEST_F(FlipChainTest, ReleasingThePrimaryFreesTheWholeChain) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    // The chain counts as two surfaces, the primary and its one back buffer.
    EXPECT_EQ(usage().surfaces.load(), 2);
    // The program keeps the back buffer's reference; it goes with the chain.
    primary->Release();
    // Both pointers refer to freed surfaces after the release, so they are cleared before anything
    // can use them again.
    primary = nullptr;
    backBuffer = nullptr;
    EXPECT_EQ(usage().surfaces.load(), 0);
}

TEST_F(FlipChainTest, ModeChangeLosesTheSurfacesMadeBefore) {
    ASSERT_EQ(openDevice(800, 600, 32), DD_OK);
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &surface), DD_OK);
    // Same size, but the depth goes from 32 to 16 bits; that alone is enough to lose an existing
    // offscreen surface.
    ASSERT_EQ(device->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(surface->Restore(), DD_OK);
    EXPECT_EQ(surface->IsLost(), DD_OK);
    IDirectDrawSurface7* after = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &after), DD_OK);
    DDPIXELFORMAT format{};
    ASSERT_EQ(after->GetPixelFormat(&format), DD_OK);
    // A surface made after the change takes its depth from the new mode.
    EXPECT_EQ(format.dwRGBBitCount, 16u);
}

TEST_F(FlipChainTest, OnlyOnePrimaryPerDevice) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    DDSURFACEDESC2 desc = flipChainDesc(false);
    // A local pointer receives the result, so the fixture's own primary stays as it is.
    IDirectDrawSurface7* second = nullptr;
    EXPECT_EQ(device->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    EXPECT_EQ(second, nullptr);
}

TEST_F(FlipChainTest, KeptFramesAreBoundedWhenAsked) {
    // Limits the stored frames, not the counting: after four flips presentedCount is 4, while the
    // list holds the last two, 0x30 and 0x40, oldest first.
    sim.display.keepFrames = 2;
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    for (uint32_t value : {0x10u, 0x20u, 0x30u, 0x40u}) {
        // The back buffer is a different piece of memory after each flip, so it is filled anew
        // before the next one.
        fillSurface(backBuffer, value);
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    }
    EXPECT_EQ(sim.display.presentedCount, 4u);
    ASSERT_EQ(sim.display.frames.size(), 2u);
    EXPECT_EQ(sim.display.frames[0].raw(0, 0), 0x30u);
    EXPECT_EQ(sim.display.frames[1].raw(0, 0), 0x40u);
}

TEST_F(FlipChainTest, BadDescriptionsAreRefused) {
    ASSERT_EQ(openDevice(), DD_OK);
    DDSURFACEDESC2 desc = flipChainDesc(false);
    desc.dwSize = 100;
    EXPECT_EQ(device->CreateSurface(&desc, &primary, nullptr), DDERR_INVALIDPARAMS);
    // The description is rebuilt before the next change, so each refusal has a single cause.
    desc = flipChainDesc(false);
    desc.ddsCaps.dwCaps &= ~DDSCAPS_COMPLEX;
    EXPECT_EQ(device->CreateSurface(&desc, &primary, nullptr), DDERR_INVALIDCAPS);
    desc = flipChainDesc(false);
    desc.dwBackBufferCount = 0;
    EXPECT_EQ(device->CreateSurface(&desc, &primary, nullptr), DDERR_INVALIDCAPS);
    EXPECT_EQ(device->CreateSurface(nullptr, &primary, nullptr), DDERR_INVALIDPARAMS);
    // None of the four refused calls may have left a surface in the pointer.
    EXPECT_EQ(primary, nullptr);
}

}  // namespace
}  // namespace display_test
