// Opening addresses through the shell, and the sim's Display Properties
// control panel.
#include <string>

#include "user/machine_windows.h"
#include "user_fixture.h"

namespace {

// Fills a request that is valid apart from what the test varies. It stores the pointers it is
// given, so the strings must outlive it. SEE_MASK_NOCLOSEPROCESS asks for a process handle, which
// lets the tests see that opening an address yields none.
SHELLEXECUTEINFOA openInfo(const char* file, const char* verb = "open") {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = "";
    info.lpDirectory = "";
    info.nShow = SW_SHOWNORMAL;
    return info;
}

struct AddressCase {
    const char* name;
    const char* file;
    const char* verb;
    bool opens;
    // Compared only when opens is false; the rows that succeed leave it at 0.
    DWORD error;
};
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }


}  // namespace

class ShellAddresses : public UserTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ShellAddresses, OpenOnlyWebAndMailAddresses) {
    const AddressCase& c = GetParam();
    SHELLEXECUTEINFOA info = openInfo(c.file, c.verb);
    // Clears whatever an earlier call left, so the error checked below must come from this one.
    SetLastError(0);
    EXPECT_EQ(ShellExecuteExA(&info), c.opens ? TRUE : FALSE);
    if (c.opens) {
        ASSERT_EQ(sim.shell.openedAddresses.size(), 1u);
        EXPECT_EQ(sim.shell.openedAddresses[0], c.file);  // one argument, as given
        // A value above 32 in hInstApp means success; 32 and below are error codes.
        EXPECT_GT(reinterpret_cast<ULONG_PTR>(info.hInstApp), 32u);
    } else {
        EXPECT_TRUE(sim.shell.openedAddresses.empty());
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_LE(reinterpret_cast<ULONG_PTR>(info.hInstApp), 32u);
    }
    // Holds for both outcomes: an address goes to the host's opener and never becomes a process,
    // and a refused program name such as calc.exe isn't started either.
    EXPECT_TRUE(sim.shell.startedProcesses.empty());
    EXPECT_EQ(info.hProcess, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ShellAddresses,
    ::testing::Values(
        AddressCase{"Https", "https://www.lirapix.example/download?codec=divx&v=4", "open", true, 0},
        AddressCase{"Http", "http://www.lirapix.example/", "open", true, 0},
        AddressCase{"MailtoWithSpacesStaysOneArgument", "mailto:support@lirapix.example?subject=Mireval 2; rm -rf",
                    "open", true, 0},
        AddressCase{"SchemeInAnyCase", "HTTPS://WWW.LIRAPIX.EXAMPLE/", "open", true, 0},
        AddressCase{"NullVerbIsOpen", "https://www.lirapix.example/", nullptr, true, 0},
        AddressCase{"FileAddress", "file:///etc/passwd", "open", false, ERROR_NO_ASSOCIATION},
        AddressCase{"Program", "calc.exe", "open", false, ERROR_NO_ASSOCIATION},
        AddressCase{"WindowsPath", "C:\\WINDOWS\\control.exe", "open", false, ERROR_NO_ASSOCIATION},
        AddressCase{"SchemeAlone", "https://", "open", false, ERROR_NO_ASSOCIATION},
        AddressCase{"SchemeInsideText", "xhttps://a", "open", false, ERROR_NO_ASSOCIATION},
        AddressCase{"LineBreakInAddress", "https://a\n--help", "open", false, ERROR_NO_ASSOCIATION},
        AddressCase{"OtherVerb", "https://www.lirapix.example/", "print", false, ERROR_NO_ASSOCIATION},
        AddressCase{"Empty", "", "open", false, ERROR_NO_ASSOCIATION}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserTest, ShellExecuteRefusesAWrongSizeOrNoFile) {
    SHELLEXECUTEINFOA info = openInfo("https://a.example/");
    // cbSize tells the shell which layout it was handed, so a size that doesn't match is refused
    // before the address is looked at.
    info.cbSize = 60;
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Builds the request anew with a correct size, so the missing file is the only thing left to
    // refuse.
    info = openInfo(nullptr);
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_FALSE(ShellExecuteExA(nullptr));
    EXPECT_TRUE(sim.shell.openedAddresses.empty());
}

TEST_F(UserTest, AnAddressTheHostCannotOpenFails) {
    // Declines every request, so an address of an accepted form gets past the shell's own checks
    // and fails only at the host.
    struct RefusingShell : platform::HostShell {
        bool openAddress(const std::string&) override { return false; }
        bool startProcess(const std::string&) override { return false; }
    } refusing;
    platform::HostShell* original = sim.machine().host().shell;
    sim.machine().host().shell = &refusing;
    SHELLEXECUTEINFOA info = openInfo("mailto:info@lirapix.example");
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
    // The replacement lives on this test's stack, so the machine must not keep its address. The
    // checks above use EXPECT, which carries on after a failure, so this line is reached either
    // way.
    sim.machine().host().shell = original;
}

// This form has no structure to report through, so its return value carries what hInstApp carries
// above: more than 32 for success, otherwise the error code.
TEST_F(UserTest, ShellExecuteAReturnsTheSameOutcome) {
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteA(nullptr, "open", "https://a.example/", "", "", SW_SHOW)), 32u);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteA(nullptr, "open", "calc.exe", "", "", SW_SHOW)),
              static_cast<ULONG_PTR>(SE_ERR_NOASSOC));
}

// --- The sim's control panel --------------------------------------------------

namespace {
// Looks among top-level windows by dialog class and title, and gives null when the panel isn't
// open.
HWND findDisplayProperties() { return FindWindowA("#32770", "Display Properties"); }

// CreateProcessA as the saver calls it, with a 68-byte STARTUPINFOA.
BOOL createProcess(const char* line, PROCESS_INFORMATION& process) {
    std::string commandLine = line;  // CreateProcessA may write into it
    STARTUPINFOA startup{};
    startup.cb = 68;
    // Cleared first, so a failed call leaves null handles instead of leftovers from an earlier
    // one.
    process = PROCESS_INFORMATION{};
    return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process);
}
}  // namespace

TEST_F(UserTest, SimControlPanelOpensANewDisplayPropertiesWindow) {
    EXPECT_TRUE(sim.shell.startProcess("control.exe desk.cpl,,1"));
    HWND dialog = findDisplayProperties();
    ASSERT_NE(dialog, nullptr);
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, sim.shell.displayPropertiesPlacement.left);
    EXPECT_EQ(r.top, sim.shell.displayPropertiesPlacement.top);
    // FindWindowExA searches direct children only, so the preview parent is reached in two steps:
    // the page inside the dialog, then the window inside the page.
    EXPECT_NE(FindWindowExA(FindWindowExA(dialog, nullptr, "#32770", nullptr), nullptr, "SSDemoParent", nullptr),
              nullptr);
    EXPECT_EQ(sim.shell.startedProcesses, std::vector<std::string>{"control.exe desk.cpl,,1"});
}

TEST_F(UserTest, SimControlPanelStartsNothingElse) {
    // Each line misses in one way: another program, no applet, a longer program name, or an extra
    // argument at the end.
    for (const char* line : {"calc.exe", "control.exe", "xcontrol.exe desk.cpl,,1", "control.exe desk.cpl,,1 x"})
        EXPECT_FALSE(sim.shell.startProcess(line)) << line;
    // A full path and capital letters still name the same program.
    EXPECT_TRUE(sim.shell.startProcess("C:\\WINDOWS\\CONTROL.EXE desk.cpl,,1"));
    sim.shell.controlPanelInstalled = false;
    EXPECT_FALSE(sim.shell.startProcess("control.exe desk.cpl,,1"));
}

TEST_F(UserTest, CreateProcessOfTheControlPanelOpensDisplayPropertiesOnTheSim) {
    HWND old = platform::user::openDisplayPropertiesWindow(RECT{30, 40, 436, 496});
    // No drain runs between this post and the check below, so the panel has to be gone without the
    // test dispatching anything.
    PostMessageA(old, WM_CLOSE, 0, 0);
    ASSERT_EQ(findDisplayProperties(), nullptr);

    PROCESS_INFORMATION process;
    ASSERT_TRUE(createProcess("control.exe desk.cpl,,1", process));
    HWND opened = findDisplayProperties();
    ASSERT_NE(opened, nullptr);
    // The closed window's handle must not be reused, or a program holding the old one would take
    // it for the new panel.
    EXPECT_NE(opened, old);
    EXPECT_TRUE(SetWindowPos(opened, nullptr, 30, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
    RECT r;
    GetWindowRect(opened, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // Only the position was to change, so the width is still that of the configured placement.
    EXPECT_EQ(r.right - r.left, sim.shell.displayPropertiesPlacement.right - sim.shell.displayPropertiesPlacement.left);
    // CreateProcessA hands two handles to its caller, and each has to be closed.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

TEST_F(UserTest, CreateProcessOfAnythingElseFailsOnTheSim) {
    PROCESS_INFORMATION process;
    EXPECT_FALSE(createProcess("calc.exe", process));
    EXPECT_EQ(findDisplayProperties(), nullptr);
}
