// The display: the depth chosen from the modes offered, the flip chain with
// and without video memory, what closeDisplay gives back; and the DirectX
// probe across the installations it tells apart, with its debug lines and
// nothing left held on any path.
#include "graphics/display.h"

#include "modules/directx_installation.h"
#include "display/display_adapter.h"
#include "kernel/debug_output.h"
#include "sim/sim_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// DirectDraw only keeps the window it is given.
HWND saverWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000)); }

// Runs the display code against a simulated machine that each test gets afresh. Tests set up the
// adapter or the installation first, then call openDisplay or the probe, and read the outcome from
// sim, the usage counts and the display object. That object is not part of the fixture, so a test
// that opens the display must also call closeDisplay, or its pointers would outlast the test.
class DisplayTest : public ::testing::Test {
protected:
    platform::DisplayAdapter& adapter() { return platform::machine().service<platform::DisplayAdapter>(); }
    platform::DirectXInstallation& installed() { return platform::machine().service<platform::DirectXInstallation>(); }
    platform::DirectXUsage& usage() { return platform::machine().service<platform::DirectXUsage>(); }
    std::vector<std::string> debugLines() { return platform::machine().service<platform::DebugOutput>().texts(); }

    // Meant for after closeDisplay or a finished probe, when each count should be back to zero.
    // The checks are not fatal, so one run names each thing still held.
    void expectNothingHeld() {
        EXPECT_EQ(usage().devices.load(), 0);
        EXPECT_EQ(usage().surfaces.load(), 0);
        EXPECT_EQ(usage().musicObjects.load(), 0);
        EXPECT_EQ(usage().comInitializations.load(), 0);
        EXPECT_EQ(platform::loadedModuleCount("DDRAW.DLL"), 0);
        EXPECT_EQ(platform::loadedModuleCount("DINPUT.DLL"), 0);
    }

    DWORD placementOf(LPDIRECTDRAWSURFACE7 surface) {
        DDSCAPS2 caps = {};
        EXPECT_EQ(surface->GetCaps(&caps), DD_OK);
        // Only the two placement bits are kept. Comparing the result with one of them therefore
        // also proves that the other is not set. If GetCaps fails, the zeroed caps match neither.
        return caps.dwCaps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY);
    }

    platform::sim::SimMachine sim;
};

// --- Opening and closing -----------------------------------------------------

struct ModeCase {
    const char* name;
    // Added to two modes of other sizes, so an empty list still leaves the adapter with modes to
    // offer.
    std::vector<int> depthsAt800x600;
    int expectedDepth;  // 0: openDisplay fails
};

class DisplayModeTest : public DisplayTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeTest, DepthIsChosenFromTheModesOffered) {
    // These two have usable depths but the wrong size. A search that looked at depth alone would
    // take them and wrongly succeed in the TwentyFourOnly and NoneAt800x600 cases.
    adapter().modes = {{1024, 768, 32, 60}, {640, 480, 16, 60}};
    for (int depth : GetParam().depthsAt800x600) adapter().modes.push_back({800, 600, depth, 60});

    HRESULT result = openDisplay(saverWindow(), 800, 600, 32);
    if (GetParam().expectedDepth == 0) {
        // Failure codes have the top bit set and so are negative. Which one comes back is left
        // open.
        EXPECT_LT(result, 0);
        EXPECT_FALSE(sim.display.opened);
    } else {
        ASSERT_EQ(result, DD_OK);
        EXPECT_EQ(sim.display.bitsPerPixel, GetParam().expectedDepth);
        EXPECT_EQ(sim.display.width, 800);
        EXPECT_EQ(sim.display.height, 600);
    }
    // Runs after failure as well, because a failed openDisplay can leave a device behind for
    // closeDisplay to release.
    closeDisplay();
    expectNothingHeld();
}

// 32 is asked for each time. It wins wherever it is offered, 16 is the fallback, and 24 is never
// taken: with 16 and 24 the answer is 16, and with 24 alone the open fails.
INSTANTIATE_TEST_SUITE_P(Modes, DisplayModeTest,
                         ::testing::Values(ModeCase{"SixteenAndThirtyTwo", {16, 32}, 32},
                                           ModeCase{"SixteenAndTwentyFour", {16, 24}, 16},
                                           ModeCase{"TwentyFourOnly", {24}, 0},
                                           ModeCase{"ThirtyTwoOnly", {32}, 32},
                                           ModeCase{"SixteenOnly", {16}, 16},
                                           ModeCase{"NoneAt800x600", {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, FlipChainLiesInVideoMemoryWhenThereIsSome) {
    ASSERT_EQ(openDisplay(saverWindow(), 800, 600, 32), DD_OK);
    ASSERT_NE(display.primary, nullptr);
    ASSERT_NE(display.backBuffer, nullptr);
    EXPECT_EQ(placementOf(display.primary), DWORD(DDSCAPS_VIDEOMEMORY));
    closeDisplay();
}

TEST_F(DisplayTest, WithoutVideoMemoryTheChainIsPlacedElsewhere) {
    // Has to be set before openDisplay, which decides the placement while it creates the chain.
    adapter().hasVideoMemory = false;
    ASSERT_EQ(openDisplay(saverWindow(), 800, 600, 32), DD_OK);
    ASSERT_NE(display.primary, nullptr);
    ASSERT_NE(display.backBuffer, nullptr);
    // Equality shows that the chain really moved to system memory and does not claim video memory
    // as well.
    EXPECT_EQ(placementOf(display.primary), DWORD(DDSCAPS_SYSTEMMEMORY));
    EXPECT_NE(display.backBuffer->Flip(nullptr, 0), DD_OK);  // only the primary flips
    EXPECT_EQ(display.primary->Flip(nullptr, 0), DD_OK);
    closeDisplay();
    expectNothingHeld();
}

TEST_F(DisplayTest, CloseRestoresTheModeAndReleasesEverything) {
    ASSERT_EQ(openDisplay(saverWindow(), 800, 600, 32), DD_OK);
    EXPECT_TRUE(sim.display.opened);
    closeDisplay();
    EXPECT_FALSE(sim.display.opened);
    // The pointers are cleared as well as released, so a later closeDisplay does not release the
    // same objects twice.
    EXPECT_EQ(display.device, nullptr);
    EXPECT_EQ(display.primary, nullptr);
    EXPECT_EQ(display.backBuffer, nullptr);
    expectNothingHeld();
}

TEST_F(DisplayTest, CloseWithoutADeviceDoesNothing) {
    closeDisplay();
    closeDisplay();
    // Without a device the simulated display must not be closed at all, not even harmlessly. The
    // second call shows that the first left nothing behind to act on.
    EXPECT_EQ(sim.display.closeCount, 0);
    expectNothingHeld();
}

TEST_F(DisplayTest, DriverFailuresAreReturnedAsTheyCame) {
    // This step comes after the device is created, which is why the device is still there when
    // openDisplay fails. The exact code is compared, so replacing it with a general error would
    // fail the test.
    adapter().cooperativeLevelResult = DDERR_EXCLUSIVEMODEALREADYSET;
    EXPECT_EQ(openDisplay(saverWindow(), 800, 600, 32), DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_NE(display.device, nullptr);  // left for closeDisplay
    closeDisplay();
    expectNothingHeld();
}

TEST_F(DisplayTest, SurfaceFailureWithAndWithoutVideoMemoryIsReturned) {
    // The result is set for the adapter as a whole and not for one placement, so trying again
    // without video memory meets the same error, and that is the one returned.
    adapter().createSurfaceResult = DDERR_OUTOFMEMORY;
    EXPECT_EQ(openDisplay(saverWindow(), 800, 600, 32), DDERR_OUTOFMEMORY);
    EXPECT_EQ(display.primary, nullptr);
    closeDisplay();
    expectNothingHeld();
}

TEST_F(DisplayTest, MissingDisplayFailsTheModeSwitch) {
    // Here the adapter still offers its modes but the display itself cannot be opened, so the
    // failure comes at the switch and not in the choice of mode.
    sim.display.available = false;
    EXPECT_LT(openDisplay(saverWindow(), 800, 600, 32), 0);
    closeDisplay();
    expectNothingHeld();
}

// --- The DirectX probe -----------------------------------------------------------

struct ProbeCase {
    const char* name;
    // Changes the simulated installation or adapter just before the probe runs. Most cases alter
    // one thing only, so the expected version shows what that one thing is worth.
    std::function<void(platform::DirectXInstallation&, platform::DisplayAdapter&)> configure;
    DWORD version;
    DWORD platform;
    // The exact texts in order. An empty list requires the probe to stay silent.
    std::vector<std::string> debugLines;
};

class DirectXProbeTest : public DisplayTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(DirectXProbeTest, ReportsTheLastInterfaceThatWorkedAndGivesEverythingBack) {
    GetParam().configure(installed(), adapter());
    // Neither value is a possible answer, so a path that returns without writing its outputs
    // fails, even where 0 is expected.
    DWORD version = 0xDEAD, platform = 0xDEAD;
    probeDirectXVersion(&version, &platform);
    // The added text repeats the version in hex, the form the cases are written in.
    EXPECT_EQ(version, GetParam().version) << std::hex << version;
    EXPECT_EQ(platform, GetParam().platform);
    EXPECT_EQ(debugLines(), GetParam().debugLines);
    expectNothingHeld();
}

using Installation = platform::DirectXInstallation;
using Adapter = platform::DisplayAdapter;

// The version falls with the first thing found missing: no DirectMusic gives 0x600, no Surface4
// 0x500, no Surface3 0x300, no DirectInput 0x200 and no DirectDraw2 0x100. A failed cooperative
// level or primary surface gives 0, not the last version reached, yet still reports the platform.
// When DirectDraw cannot be created, or the version query fails, the platform is 0 too.
INSTANTIATE_TEST_SUITE_P(
    Installations, DirectXProbeTest,
    ::testing::Values(
        ProbeCase{"Windows2000WithDirectX7", [](Installation& i, Adapter&) { i.windows2000WithDirectX7(); }, 0x700, 2,
                  {}},
        ProbeCase{"Windows98WithDirectX7",
                  [](Installation& i, Adapter&) {
                      // The platform id is what turns the expected platform into 1. The DirectX
                      // version stays 0x700, so the probe must not tie that version to the NT
                      // line.
                      i.platformId = VER_PLATFORM_WIN32_WINDOWS;
                      i.majorVersion = 4;
                      i.minorVersion = 10;
                  },
                  0x700, 1, {}},
        ProbeCase{"Nt4WithDirectInput", [](Installation& i, Adapter&) { i.windowsNt4WithDirectInput(); }, 0x300, 2,
                  {}},
        ProbeCase{"Nt4WithoutDirectInput",
                  [](Installation& i, Adapter&) {
                      // Starts from the preset of the case above and takes one thing away, so the
                      // drop from 0x300 to 0x200 comes from the module alone.
                      i.windowsNt4WithDirectInput();
                      i.hasDirectInputModule = false;
                  },
                  0x200, 2, {"Couldn't LoadLibrary DInput\r\n"}},
        ProbeCase{"Nt4WithoutDirectInputCreate",
                  [](Installation& i, Adapter&) {
                      // Here the module loads but lacks its entry point. The version is the same
                      // 0x200, and only the debug line tells the two failures apart. The module
                      // must still be freed on this path, which expectNothingHeld checks.
                      i.windowsNt4WithDirectInput();
                      i.hasDirectInputCreate = false;
                  },
                  0x200, 2, {"Couldn't GetProcAddress DInputCreate\r\n"}},
        ProbeCase{"Nt351", [](Installation& i, Adapter&) { i.majorVersion = 3; }, 0, 2, {}},
        ProbeCase{"NoDirectMusic", [](Installation& i, Adapter&) { i.hasDirectMusic = false; }, 0x600, 2,
                  {"Couldn't create CLSID_DirectMusic\r\n"}},
        ProbeCase{"NoDirectDrawCreateEx", [](Installation& i, Adapter&) { i.hasDirectDrawCreateEx = false; }, 0x601,
                  2, {}},
        ProbeCase{"NoDirectDraw7", [](Installation& i, Adapter&) { i.hasDirectDraw7 = false; }, 0x601, 2, {}},
        ProbeCase{"NoSurface4", [](Installation& i, Adapter&) { i.hasSurface4 = false; }, 0x500, 2, {}},
        ProbeCase{"NoSurface3", [](Installation& i, Adapter&) { i.hasSurface3 = false; }, 0x300, 2, {}},
        ProbeCase{"CooperativeLevelFails",
                  [](Installation&, Adapter& a) { a.cooperativeLevelResult = DDERR_GENERIC; }, 0, 2,
                  {"Couldn't Set coop level\r\n"}},
        ProbeCase{"PrimarySurfaceFails", [](Installation&, Adapter& a) { a.createSurfaceResult = DDERR_GENERIC; }, 0,
                  2, {"Couldn't CreateSurface\r\n"}},
        ProbeCase{"NoDirectInput", [](Installation& i, Adapter&) { i.hasDirectInputModule = false; }, 0x200, 2,
                  {"Couldn't LoadLibrary DInput\r\n"}},
        ProbeCase{"NoDirectInputCreate", [](Installation& i, Adapter&) { i.hasDirectInputCreate = false; }, 0x200, 2,
                  {"Couldn't GetProcAddress DInputCreate\r\n"}},
        ProbeCase{"NoDirectDraw2", [](Installation& i, Adapter&) { i.hasDirectDraw2 = false; }, 0x100, 2,
                  {"Couldn't QI DDraw2\r\n"}},
        ProbeCase{"DirectDrawCreateFails", [](Installation& i, Adapter&) { i.directDrawCreateFails = true; }, 0, 0,
                  {"Couldn't create DDraw\r\n"}},
        ProbeCase{"NoDirectDrawCreate", [](Installation& i, Adapter&) { i.hasDirectDrawCreate = false; }, 0, 0,
                  {"Couldn't LoadLibrary DDraw\r\n"}},
        ProbeCase{"NoDirectDrawModule", [](Installation& i, Adapter&) { i.hasDirectDrawModule = false; }, 0, 0, {}},
        ProbeCase{"NothingInstalled", [](Installation& i, Adapter&) { i.nothingInstalled(); }, 0, 0, {}},
        ProbeCase{"VersionQueryFails", [](Installation& i, Adapter&) { i.versionQueryFails = true; }, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
