// A sim machine with helpers to bring up DirectDraw the way a full-screen
// program does.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "modules/directx_installation.h"
#include "display/display_adapter.h"
#include "sim/sim_machine.h"
#include "support/saver_machine.h"

namespace display_test {

// Any non-null window serves: DirectDraw only keeps it.
inline HWND fakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

struct ReleaseOnExit {
    IUnknown* object = nullptr;
    ~ReleaseOnExit() {
        if (object) object->Release();
    }
};

class DisplayTest : public ::testing::Test {
protected:
    ~DisplayTest() override { releaseAll(); }

    platform::DisplayAdapter& adapter() { return platform::machine().service<platform::DisplayAdapter>(); }
    platform::DirectXInstallation& installed() { return platform::machine().service<platform::DirectXInstallation>(); }
    platform::DirectXUsage& usage() { return platform::machine().service<platform::DirectXUsage>(); }

    // DirectDrawCreateEx, exclusive full-screen, SetDisplayMode.
    HRESULT openDevice(int width = 800, int height = 600, int bitsPerPixel = 32);
    // The primary flip chain with one back buffer, as a full-screen program
    // asks for it.
    HRESULT createFlipChain(bool videoMemory = true);
    HRESULT createOffscreen(int width, int height, IDirectDrawSurface7** surface);
    void releaseAll();

    // Fills a surface through Lock with one raw pixel value.
    void fillSurface(IDirectDrawSurface7* surface, uint32_t raw);
    uint32_t surfacePixel(IDirectDrawSurface7* surface, int x, int y);
    void setSurfacePixel(IDirectDrawSurface7* surface, int x, int y, uint32_t raw);

    SaverMachine sim;
    IDirectDraw7* device = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* backBuffer = nullptr;
    std::vector<IDirectDrawSurface7*> offscreen;
};

DDSURFACEDESC2 flipChainDesc(bool videoMemory);
DDSURFACEDESC2 offscreenDesc(int width, int height);

}  // namespace display_test
