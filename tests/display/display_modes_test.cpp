// Display modes: enumeration, cooperative levels and SetDisplayMode.
#include <algorithm>
#include <vector>

#include "display/display_fixture.h"

namespace display_test {
namespace {

// The defaulted comparison lets a test compare whole vectors, which checks the order of the modes
// as well as their values.
struct SeenMode {
    DWORD width, height, bits;
    bool operator==(const SeenMode&) const = default;
};

// The context pointer comes through EnumDisplayModes unchanged and must point to a vector of
// SeenMode. Returning DDENUMRET_OK asks for the next mode.
HRESULT CALLBACK collectMode(LPDDSURFACEDESC2 desc, LPVOID context) {
    static_cast<std::vector<SeenMode>*>(context)->push_back(
        {desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount});
    return DDENUMRET_OK;
}

// Counts the call before cancelling, so the counter shows whether the enumeration went on
// regardless. The context must point to an int.
HRESULT CALLBACK stopAtFirst(LPDDSURFACEDESC2 desc, LPVOID context) {
    ++*static_cast<int*>(context);
    return DDENUMRET_CANCEL;
}

using ModesTest = DisplayTest;

// The adapter's list is set before the device is created. The device goes into the fixture's
// member, so its destructor releases it even when an assertion ends the test early.
TEST_F(ModesTest, EnumerationReportsEveryConfiguredModeWithItsPixelFormat) {
    adapter().modes = {{640, 480, 16}, {800, 600, 24}, {800, 600, 32}, {1024, 768, 16}};
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    std::vector<SeenMode> seen;
    ASSERT_EQ(device->EnumDisplayModes(0, nullptr, &seen, collectMode), DD_OK);
    EXPECT_EQ(seen, (std::vector<SeenMode>{{640, 480, 16}, {800, 600, 24}, {800, 600, 32}, {1024, 768, 16}}));
}

// The first interface passes the older DDSURFACEDESC, so collectMode does not fit its callback
// type and a lambda does the same work. The interface is a local one that releaseAll does not
// know, hence the Release by hand.
TEST_F(ModesTest, FirstInterfaceEnumeratesWithTheShortDescription) {
    adapter().modes = {{640, 480, 16}, {800, 600, 32}};
    IDirectDraw* first = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    std::vector<SeenMode> seen;
    ASSERT_EQ(first->EnumDisplayModes(0, nullptr, &seen,
                                      [](LPDDSURFACEDESC desc, LPVOID context) -> HRESULT {
                                          EXPECT_EQ(desc->dwSize, sizeof(DDSURFACEDESC));
                                          static_cast<std::vector<SeenMode>*>(context)->push_back(
                                              {desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount});
                                          return DDENUMRET_OK;
                                      }),
              DD_OK);
    first->Release();
    EXPECT_EQ(seen, (std::vector<SeenMode>{{640, 480, 16}, {800, 600, 32}}));
}

TEST_F(ModesTest, EnumerationStopsWhenTheCallbackCancels) {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    int calls = 0;
    // Cancelling is a normal end of the enumeration, so the result is still DD_OK.
    EXPECT_EQ(device->EnumDisplayModes(0, nullptr, &calls, stopAtFirst), DD_OK);
    EXPECT_EQ(calls, 1);
}

TEST_F(ModesTest, EnumerationTemplateNarrowsBySize) {
    adapter().modes = {{640, 480, 16}, {800, 600, 16}, {800, 600, 32}};
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    DDSURFACEDESC2 wanted{};
    wanted.dwSize = sizeof(wanted);
    // Only the fields flagged here take part in the match. Depth is not flagged, so both 800x600
    // modes pass, at 16 and 32 bits, while 640x480 is dropped.
    wanted.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
    wanted.dwWidth = 800;
    wanted.dwHeight = 600;
    std::vector<SeenMode> seen;
    ASSERT_EQ(device->EnumDisplayModes(0, &wanted, &seen, collectMode), DD_OK);
    EXPECT_EQ(seen, (std::vector<SeenMode>{{800, 600, 16}, {800, 600, 32}}));
}

TEST_F(ModesTest, PixelFormatMasksFollowTheDepth) {
    adapter().modes = {{800, 600, 16}, {800, 600, 32}};
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    std::vector<DDPIXELFORMAT> formats;
    ASSERT_EQ(device->EnumDisplayModes(
                  0, nullptr, &formats,
                  [](LPDDSURFACEDESC2 desc, LPVOID context) -> HRESULT {
                      static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(desc->ddpfPixelFormat);
                      return DDENUMRET_OK;
                  }),
              DD_OK);
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(formats.size(), 2u);
    // At 16 bits the masks split 5-6-5: 0xF800 is the top five bits, 0x07E0 the middle six and
    // 0x001F the low five. At 32 bits each colour has eight bits and the top byte belongs to none
    // of them.
    EXPECT_EQ(formats[0].dwRBitMask, 0xF800u);
    EXPECT_EQ(formats[0].dwGBitMask, 0x07E0u);
    EXPECT_EQ(formats[0].dwBBitMask, 0x001Fu);
    EXPECT_EQ(formats[1].dwRBitMask, 0xFF0000u);
    EXPECT_EQ(formats[1].dwGBitMask, 0x00FF00u);
    EXPECT_EQ(formats[1].dwBBitMask, 0x0000FFu);
    for (const DDPIXELFORMAT& format : formats) {
        EXPECT_EQ(format.dwSize, 32u);
        EXPECT_EQ(format.dwFlags, static_cast<DWORD>(DDPF_RGB));
    }
}

// One request for 800x600 at the given depth, against the modes the adapter offers. The name
// becomes the suffix of the test's name.
struct ModeCase {
    const char* name;
    std::vector<platform::DisplayModeInfo> offered;
    int bits;
    HRESULT expected;
};

class SetDisplayModeTest : public DisplayTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SetDisplayModeTest, OpensTheHostDisplayOnlyForAnOfferedMode) {
    adapter().modes = GetParam().offered;
    // openDevice returns the first failing result, so an expected mode error also proves that
    // creation and the cooperative level succeeded before it.
    EXPECT_EQ(openDevice(800, 600, GetParam().bits), GetParam().expected);
    const bool opened = GetParam().expected == DD_OK;
    // A refused mode must leave the host display closed, so this is checked in the failing cases
    // too.
    EXPECT_EQ(sim.display.opened, opened);
    if (opened) {
        EXPECT_EQ(sim.display.width, 800);
        EXPECT_EQ(sim.display.height, 600);
        EXPECT_EQ(sim.display.bitsPerPixel, GetParam().bits);
        // The host's values were checked above; this asks the device itself, which has to agree on
        // the depth.
        DDSURFACEDESC2 mode{};
        mode.dwSize = sizeof(mode);
        ASSERT_EQ(device->GetDisplayMode(&mode), DD_OK);
        EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(GetParam().bits));
    }
}

// Two different refusals are told apart. A mode missing from the list, by depth or by size, gives
// DDERR_INVALIDMODE. The 24-bit mode is in the list, yet it gives DDERR_UNSUPPORTEDMODE.
INSTANTIATE_TEST_SUITE_P(
    Modes, SetDisplayModeTest,
    ::testing::Values(ModeCase{"At32", {{800, 600, 16}, {800, 600, 32}}, 32, DD_OK},
                      ModeCase{"At16", {{800, 600, 16}, {800, 600, 32}}, 16, DD_OK},
                      ModeCase{"NotOfferedDepth", {{800, 600, 16}}, 32, DDERR_INVALIDMODE},
                      ModeCase{"NotOfferedSize", {{1024, 768, 32}}, 32, DDERR_INVALIDMODE},
                      ModeCase{"OfferedButNotHeldBySurfaces", {{800, 600, 24}}, 24, DDERR_UNSUPPORTEDMODE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModesTest, SetDisplayModeNeedsExclusiveMode) {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    // Normal mode is accepted without a window, so the refusal that follows comes from the missing
    // exclusive mode alone.
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(device->SetDisplayMode(800, 600, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
    EXPECT_FALSE(sim.display.opened);
}

TEST_F(ModesTest, NoDisplayOnTheHostFailsSetDisplayMode) {
    sim.display.available = false;
    // Any failure code will do here; what matters is that the host display stays closed.
    EXPECT_TRUE(FAILED(openDevice()));
    EXPECT_FALSE(sim.display.opened);
}

TEST_F(ModesTest, RestoreDisplayModeClosesTheHostDisplay) {
    ASSERT_EQ(openDevice(), DD_OK);
    ASSERT_EQ(device->RestoreDisplayMode(), DD_OK);
    EXPECT_FALSE(sim.display.opened);
    // The count is what shows that the second restore does nothing: it has to stay at 1, where the
    // opened flag would be false either way.
    EXPECT_EQ(sim.display.closeCount, 1);
    // Nothing left to restore.
    ASSERT_EQ(device->RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(sim.display.closeCount, 1);
}

TEST_F(ModesTest, ReleasingTheDeviceRestoresTheMode) {
    ASSERT_EQ(openDevice(), DD_OK);
    device->Release();
    // Without this the fixture's destructor would release the same device a second time.
    device = nullptr;
    EXPECT_FALSE(sim.display.opened);
    EXPECT_EQ(usage().devices.load(), 0);
}

// The window field chooses between fakeWindow and a null handle; flags go to SetCooperativeLevel
// as they are.
struct CooperativeCase {
    const char* name;
    bool window;
    DWORD flags;
    HRESULT expected;
};

class CooperativeLevelTest : public DisplayTest, public ::testing::WithParamInterface<CooperativeCase> {};

TEST_P(CooperativeLevelTest, ChecksTheFlagCombination) {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&device), IID_IDirectDraw7, nullptr), DD_OK);
    EXPECT_EQ(device->SetCooperativeLevel(GetParam().window ? fakeWindow() : nullptr, GetParam().flags),
              GetParam().expected);
}

// The two 0x13 cases differ only in the window, so they show that exclusive mode needs one. The
// last three pass a window and must fail on their flags alone: exclusive without full screen,
// normal together with exclusive, and neither of the two.
INSTANTIATE_TEST_SUITE_P(
    Flags, CooperativeLevelTest,
    ::testing::Values(CooperativeCase{"FullScreenExclusive", true, 0x13, DD_OK},
                      CooperativeCase{"NormalWithoutWindow", false, DDSCL_NORMAL, DD_OK},
                      CooperativeCase{"ExclusiveWithoutWindow", false, 0x13, DDERR_INVALIDPARAMS},
                      CooperativeCase{"ExclusiveWithoutFullScreen", true, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
                      CooperativeCase{"NormalAndExclusive", true, DDSCL_NORMAL | 0x11, DDERR_INVALIDPARAMS},
                      CooperativeCase{"Neither", true, DDSCL_ALLOWREBOOT, DDERR_INVALIDPARAMS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModesTest, ScriptedCooperativeLevelFailureIsAnswered) {
    // The scripted result has to come back unchanged, since openDevice stops there and never
    // reaches SetDisplayMode.
    adapter().cooperativeLevelResult = DDERR_GENERIC;
    EXPECT_EQ(openDevice(), DDERR_GENERIC);
}

TEST_F(ModesTest, OnlyOneDeviceHoldsExclusiveMode) {
    ASSERT_EQ(openDevice(), DD_OK);
    // The first device stays open in the fixture and keeps exclusive mode while the second asks
    // for it. The second is local, so it is released by hand.
    IDirectDraw7* second = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&second), IID_IDirectDraw7, nullptr), DD_OK);
    EXPECT_EQ(second->SetCooperativeLevel(fakeWindow(), 0x13), DDERR_EXCLUSIVEMODEALREADYSET);
    second->Release();
}

}  // namespace
}  // namespace display_test
