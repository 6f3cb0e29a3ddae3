// What a DirectX version probe meets: the system version, the module table,
// the optional interfaces and DirectMusic through COM, per installation.
#include <cstring>

#include "display/display_fixture.h"

namespace display_test {
namespace {

using ProbeWorldTest = DisplayTest;

// The installation is changed between calls within one test, so GetVersionExA has to look at it
// each time and may not keep its first answer.
TEST_F(ProbeWorldTest, VersionIsTheConfiguredSystem) {
    OSVERSIONINFOA info{};
    // The caller must fill in the size before the call; the function refuses a structure whose
    // size it does not know.
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));

    installed().windowsNt4WithDirectInput();
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_STREQ(info.szCSDVersion, "Service Pack 6");

    // Changes just the platform on top of the NT 4 setup.
    installed().platformId = VER_PLATFORM_WIN32_WINDOWS;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, 1u);
}

TEST_F(ProbeWorldTest, VersionQueryFailsWhenScriptedOrMisSized) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&info));
    // 148 is the true size of OSVERSIONINFOA: five DWORDs (20 bytes) and a text of 128. With the
    // size right, the next failure can come only from the scripted flag.
    info.dwOSVersionInfoSize = 148;
    installed().versionQueryFails = true;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

// The flags are pointers to members, so one test body can switch off a different part of the
// installation for each row.
struct EntryCase {
    const char* module;
    const char* entry;
    bool platform::DirectXInstallation::*moduleFlag;
    bool platform::DirectXInstallation::*entryFlag;
};

const EntryCase entries[] = {
    {"DDRAW.DLL", "DirectDrawCreate", &platform::DirectXInstallation::hasDirectDrawModule,
     &platform::DirectXInstallation::hasDirectDrawCreate},
    {"DDRAW.DLL", "DirectDrawCreateEx", &platform::DirectXInstallation::hasDirectDrawModule,
     &platform::DirectXInstallation::hasDirectDrawCreateEx},
    {"DINPUT.DLL", "DirectInputCreateA", &platform::DirectXInstallation::hasDirectInputModule,
     &platform::DirectXInstallation::hasDirectInputCreate},
};

class ModuleTableTest : public DisplayTest, public ::testing::WithParamInterface<EntryCase> {};

// Goes from the finest failure to the coarsest: an unknown name, a known entry switched off, then
// the whole module gone. The two error codes let a probe tell a missing entry from a missing
// module.
TEST_P(ModuleTableTest, EntryIsFoundExactlyWhenInstalled) {
    const EntryCase& c = GetParam();
    HMODULE module = LoadLibraryA(c.module);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, c.entry), nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
    // Read straight after the failed lookup, because a later call may replace the thread's last
    // error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // Switched off while the module is still loaded: the lookup follows the installation at the
    // time of the call, not at the time of the load.
    installed().*c.entryFlag = false;
    EXPECT_EQ(GetProcAddress(module, c.entry), nullptr);
    // The module is let go before its flag is cleared, so that the load below starts from a count
    // of 0.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(platform::loadedModuleCount(c.module), 0);

    installed().*c.moduleFlag = false;
    EXPECT_EQ(LoadLibraryA(c.module), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// The entry names the test, since it is unique in the table, while DDRAW.DLL appears twice.
INSTANTIATE_TEST_SUITE_P(Entries, ModuleTableTest, ::testing::ValuesIn(entries),
                         [](const auto& info) { return std::string(info.param.entry); });

TEST_F(ProbeWorldTest, ModuleNamesIgnoreCaseAndPath) {
    // The folder is cut off, case is ignored and a missing ".dll" is filled in. Another ending
    // such as ".dll.exe" is not cut off, so that name fails below.
    for (const char* name : {"ddraw.dll", "DDraw.Dll", "ddraw", "C:\\WINDOWS\\SYSTEM32\\DDRAW.DLL"}) {
        HMODULE module = LoadLibraryA(name);
        EXPECT_NE(module, nullptr) << name;
        // Each successful load is balanced here, so the names do not pile up counts on the one
        // module.
        if (module) FreeLibrary(module);
    }
    EXPECT_EQ(LoadLibraryA("D3D8.DLL"), nullptr);
    EXPECT_EQ(LoadLibraryA("ddraw.dll.exe"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

// Both spellings lead to one module with one handle and one count. Two loads need two frees, and a
// third free of the same handle fails instead of taking the count below 0.
TEST_F(ProbeWorldTest, LoadsAreCountedUntilFreed) {
    HMODULE first = LoadLibraryA("DINPUT.DLL");
    HMODULE second = LoadLibraryA("dinput.dll");
    EXPECT_EQ(first, second);
    EXPECT_EQ(platform::loadedModuleCount("DINPUT.DLL"), 2);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(FreeLibrary(second));
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(platform::loadedModuleCount("DINPUT.DLL"), 0);
}

TEST_F(ProbeWorldTest, EntriesFoundAreTheRealFunctions) {
    HMODULE module = LoadLibraryA("DDRAW.DLL");
    // The step through void (*)() is the usual way to change a function pointer's type without a
    // compiler warning about mismatched signatures.
    auto create = reinterpret_cast<LPDIRECTDRAWCREATE>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DirectDrawCreate")));
    ASSERT_NE(create, nullptr);
    IDirectDraw* directDraw = nullptr;
    ASSERT_EQ(create(nullptr, &directDraw, nullptr), DD_OK);
    ASSERT_NE(directDraw, nullptr);
    directDraw->Release();
    auto createEx = reinterpret_cast<LPDIRECTDRAWCREATEEX>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DirectDrawCreateEx")));
    // DirectDrawCreateEx hands its object out as void*, so the cast below must match the interface
    // asked for.
    void* seven = nullptr;
    ASSERT_EQ(createEx(nullptr, &seven, IID_IDirectDraw7, nullptr), DD_OK);
    static_cast<IDirectDraw7*>(seven)->Release();
    FreeLibrary(module);
    // Both objects were released, so the device count is back to 0; a lost reference in either
    // entry would show here.
    EXPECT_EQ(usage().devices.load(), 0);
}

TEST_F(ProbeWorldTest, DirectInputEntryCreatesTheObject) {
    HMODULE module = LoadLibraryA("DINPUT.DLL");
    using Create = HRESULT(WINAPI*)(HINSTANCE, DWORD, LPVOID*, LPUNKNOWN);
    // The function pointer type is written out by hand above and has to match the signature of
    // DirectInputCreateA, because the cast hides any difference from the compiler.
    auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DirectInputCreateA")));
    void* object = nullptr;
    EXPECT_EQ(create(nullptr, 0x0700, &object, nullptr), DI_OK);
    ASSERT_NE(object, nullptr);
    static_cast<IDirectInputA*>(object)->Release();
    FreeLibrary(module);
}

// The probe's climb from DirectDraw 1 up, on a device in normal mode.
// A primary surface asked for with the first DirectDraw's 108-byte description.
DDSURFACEDESC primaryRequest() {
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    // Only the caps are declared valid. No width or height is given, as a primary surface takes
    // its size from the display.
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return desc;
}

// Holds the interface id by address, so the table refers to the library's own constants. onSurface
// decides which object query asks.
struct InterfaceCase {
    const char* name;
    bool platform::DirectXInstallation::*flag;
    const IID* iid;
    bool onSurface;
};

const InterfaceCase interfaceTable[] = {
    {"DirectDraw2", &platform::DirectXInstallation::hasDirectDraw2, &IID_IDirectDraw2, false},
    {"DirectDraw7", &platform::DirectXInstallation::hasDirectDraw7, &IID_IDirectDraw7, false},
    {"Surface3", &platform::DirectXInstallation::hasSurface3, &IID_IDirectDrawSurface3, true},
    {"Surface4", &platform::DirectXInstallation::hasSurface4, &IID_IDirectDrawSurface4, true},
};

class OptionalInterfaceTest : public DisplayTest, public ::testing::WithParamInterface<InterfaceCase> {
protected:
    // Asks the device or its normal-mode primary surface for the interface.
    HRESULT query(void** object) {
        IDirectDraw* directDraw = nullptr;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns HRESULT.
        EXPECT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        HRESULT result;
        if (!GetParam().onSurface) {
            result = directDraw->QueryInterface(*GetParam().iid, object);
        } else {
            // Needed before CreateSurface, which otherwise answers DDERR_NOCOOPERATIVELEVELSET.
            EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
            DDSURFACEDESC desc = primaryRequest();
            IDirectDrawSurface* surface = nullptr;
            EXPECT_EQ(directDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
            result = surface->QueryInterface(*GetParam().iid, object);
            // The surface, and below it the device, are released before returning. The interface
            // in object then holds the last reference, which is why the caller can expect its
            // Release to give 0.
            surface->Release();
        }
        directDraw->Release();
        return result;
    }
};

TEST_P(OptionalInterfaceTest, AnswersExactlyWhenInstalled) {
    void* object = nullptr;
    ASSERT_EQ(query(&object), S_OK);
    ASSERT_NE(object, nullptr);
    // The interface holds its object: it is still alive until released.
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
    EXPECT_EQ(usage().devices.load(), 0);
    EXPECT_EQ(usage().surfaces.load(), 0);

    installed().*GetParam().flag = false;
    // A junk value that is not null, so the check below proves that the failed query cleared the
    // pointer itself.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(query(&object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, OptionalInterfaceTest, ::testing::ValuesIn(interfaceTable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeWorldTest, DirectDrawCreationFollowsTheInstallation) {
    IDirectDraw* directDraw = nullptr;
    void* seven = nullptr;
    // Stays off for the next two calls. The IDirectDraw2 request still gets DDERR_INVALIDPARAMS
    // and not DDERR_GENERIC, so the interface id is judged before the installation.
    installed().hasDirectDraw7 = false;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &seven, IID_IDirectDraw7, nullptr), DDERR_GENERIC);
    EXPECT_EQ(seven, nullptr);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &seven, IID_IDirectDraw2, nullptr), DDERR_INVALIDPARAMS);
    installed().directDrawCreateFails = true;
    EXPECT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DDERR_GENERIC);
    EXPECT_EQ(directDraw, nullptr);
    // Creation has to work again here, so that the refusal below can be put down to the outer
    // object alone.
    installed().directDrawCreateFails = false;
    // The outer pointer is not a real COM object; it only has to be non-null. The call must refuse
    // it without calling through it.
    EXPECT_EQ(DirectDrawCreate(nullptr, &directDraw, reinterpret_cast<IUnknown*>(&seven)), CLASS_E_NOAGGREGATION);
}

TEST_F(ProbeWorldTest, NormalModePrimaryHasTheDesktopsSize) {
    // Set before the device is created, and unlike the 800x600 used elsewhere in these tests, so
    // the size read back must come from the desktop mode.
    adapter().desktopMode = {1280, 1024, 32, 60};
    IDirectDraw* directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    DDSURFACEDESC desc = primaryRequest();
    IDirectDrawSurface* surface = nullptr;
    // The same description is refused here and accepted two calls later; the cooperative level set
    // in between makes the difference.
    EXPECT_EQ(directDraw->CreateSurface(&desc, &surface, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(directDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
    DDSURFACEDESC got{};
    // GetSurfaceDesc also wants the size filled in by the caller before it writes anything.
    got.dwSize = 108;
    ASSERT_EQ(surface->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.dwWidth, 1280u);
    EXPECT_EQ(got.dwHeight, 1024u);
    surface->Release();
    directDraw->Release();
}

// One setup of the machine and the caller, with the answer CoCreateInstance must give for it.
struct MusicCase {
    const char* name;
    bool installed;
    bool initialised;
    DWORD context;
    HRESULT expected;
};

class DirectMusicTest : public DisplayTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(DirectMusicTest, CoCreateInstanceFollowsTheInstallation) {
    installed().hasDirectMusic = GetParam().installed;
    // CoInitialize is called just for the cases that ask for it, and matched by the CoUninitialize
    // at the end, so the count of initializations returns to 0 either way.
    if (GetParam().initialised) {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    // Starts as junk, so a failing case shows that the out pointer was set to null and not merely
    // left alone.
    void* music = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusic, nullptr, GetParam().context, IID_IDirectMusic, &music),
              GetParam().expected);
    if (SUCCEEDED(GetParam().expected)) {
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(usage().musicObjects.load(), 1);
        // The created object has exactly one reference, the caller's, so this release destroys it
        // and the count below drops from 1 to 0.
        EXPECT_EQ(static_cast<IDirectMusic*>(music)->Release(), 0u);
    } else {
        EXPECT_EQ(music, nullptr);
    }
    EXPECT_EQ(usage().musicObjects.load(), 0);
    if (GetParam().initialised) CoUninitialize();
    EXPECT_EQ(usage().comInitializations.load(), 0);
}

// Each failing row differs from Installed in a single value, so its error has one cause: the class
// missing, COM not initialised, or a context that leaves out the in-process server.
INSTANTIATE_TEST_SUITE_P(
    Configurations, DirectMusicTest,
    ::testing::Values(MusicCase{"Installed", true, true, CLSCTX_INPROC_SERVER, S_OK},
                      MusicCase{"Missing", false, true, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
                      MusicCase{"WithoutCoInitialize", true, false, CLSCTX_INPROC_SERVER, CO_E_NOTINITIALIZED},
                      MusicCase{"OutOfProcessOnly", true, true, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeWorldTest, CoInitializeNestsPerThread) {
    // The first call answers S_OK and the nested one S_FALSE, which is also a success and needs
    // its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    void* music = nullptr;
    // One of the two initializations is still open, so creating objects must keep working.
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusic, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusic, &music), S_OK);
    static_cast<IUnknown*>(music)->Release();
    CoUninitialize();
    CoUninitialize();  // one too many: ignored
    // The extra call must not push the count to -1, or a later CoInitialize would only bring it
    // back to 0.
    EXPECT_EQ(usage().comInitializations.load(), 0);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusic, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusic, &music),
              CO_E_NOTINITIALIZED);
}

TEST_F(ProbeWorldTest, UnknownClassIsNotRegistered) {
    // Without this the answer would be CO_E_NOTINITIALIZED, and the class would never be looked
    // up.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    void* object = nullptr;
    // An interface id used as a class id: well formed, but no class is registered under it.
    EXPECT_EQ(CoCreateInstance(IID_IDirectDraw7, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
}

}  // namespace
}  // namespace display_test
