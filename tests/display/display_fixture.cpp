/*
 * Brings DirectDraw up and down for the display tests and gives them raw pixel access. A device
 * has to be opened before a flip chain or off-screen surface can be made from it. The pointers
 * obtained on the way stay in the fixture, whose destructor tears them down through releaseAll.
 * The pixel helpers lock a surface and take pitch and depth from the description that Lock fills
 * in, so they work at different depths.
 */
#include "display/display_fixture.h"

#include <cstring>

namespace display_test {

DDSURFACEDESC2 flipChainDesc(bool videoMemory) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = 124;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (videoMemory) desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
    return desc;
}

DDSURFACEDESC2 offscreenDesc(int width, int height) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = 124;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    return desc;
}

// Exclusive mode comes before SetDisplayMode, which is refused without it. When a later step
// fails, the created device stays in the member for releaseAll to release.
HRESULT DisplayTest::openDevice(int width, int height, int bitsPerPixel) {
    HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr);
    if (FAILED(result)) return result;
    result = device->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
    if (FAILED(result)) return result;
    return device->SetDisplayMode(width, height, bitsPerPixel, 0, 0);
}

HRESULT DisplayTest::createFlipChain(bool videoMemory) {
    DDSURFACEDESC2 desc = flipChainDesc(videoMemory);
    HRESULT result = device->CreateSurface(&desc, &primary, nullptr);
    if (FAILED(result)) return result;
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    return primary->GetAttachedSurface(&caps, &backBuffer);
}

// A surface made here belongs to the fixture, so a test must not release it. Pass in a pointer
// that is null, since it is the pointer that decides what is recorded.
HRESULT DisplayTest::createOffscreen(int width, int height, IDirectDrawSurface7** surface) {
    DDSURFACEDESC2 desc = offscreenDesc(width, height);
    const HRESULT result = device->CreateSurface(&desc, surface, nullptr);
    if (*surface) offscreen.push_back(*surface);
    return result;
}

// Surfaces go before the device that made them. Clearing each pointer lets the destructor run this
// again after a test has called it.
void DisplayTest::releaseAll() {
    for (IDirectDrawSurface7* surface : offscreen) surface->Release();
    offscreen.clear();
    // The back buffer goes with its primary.
    backBuffer = nullptr;
    if (primary) primary->Release();
    primary = nullptr;
    if (device) {
        device->RestoreDisplayMode();
        device->Release();
    }
    device = nullptr;
}

void DisplayTest::fillSurface(IDirectDrawSurface7* surface, uint32_t raw) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        // Rows are lPitch bytes apart, which can exceed width times pixel size.
        auto* row = static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch;
        for (DWORD x = 0; x < desc.dwWidth; ++x) std::memcpy(row + x * bytes, &raw, bytes);
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
}

uint32_t DisplayTest::surfacePixel(IDirectDrawSurface7* surface, int x, int y) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    // ASSERT_EQ needs a void function, so a failed lock is answered with a marker value instead.
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    // Starting from zero keeps the upper bytes clear when only two are copied at 16 bits.
    uint32_t value = 0;
    std::memcpy(&value, static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch + x * bytes,
                bytes);
    surface->Unlock(nullptr);
    return value;
}

void DisplayTest::setSurfacePixel(IDirectDrawSurface7* surface, int x, int y, uint32_t raw) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch + x * bytes, &raw,
                bytes);
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
}

}  // namespace display_test
