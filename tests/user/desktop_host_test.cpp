// The desktop host's input, dialogs and shell, where they can run without a
// display.
#include <SDL2/SDL_keycode.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/sdl/sdl_dialogs.h"
#include "desktop/sdl/sdl_events.h"
#include "desktop/xdg/xdg_shell.h"
#include "desktop/sdl/sdl_key_map.h"
#include "user_fixture.h"

using namespace platform::desktop;

TEST(DesktopKeys, BecomeTheVirtualKeysWindowsSends) {
    const std::pair<int, UINT> table[] = {
        {SDLK_SPACE, VK_SPACE}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_LEFT, VK_LEFT}, {SDLK_RIGHT, VK_RIGHT},
        {SDLK_UP, VK_UP},       {SDLK_DOWN, VK_DOWN},     {SDLK_a, 'A'},        {SDLK_z, 'Z'},
        {SDLK_0, '0'},          {SDLK_9, '9'},            {SDLK_F4, VK_F4},     {SDLK_F10, VK_F10},
        {SDLK_LALT, VK_MENU},   {SDLK_RETURN, VK_RETURN}, {SDLK_KP_5, VK_NUMPAD5}, {SDLK_KP_0, VK_NUMPAD0},
    };
    // The key code is printed on failure, since all the pairs share this one line. SDL's letter
    // codes are the small letters and Windows' are the capitals, so 'a' (97) must come out as 'A'
    // (65).
    for (const auto& [sdl, vk] : table) EXPECT_EQ(virtualKeyFor(sdl), vk) << sdl;
    // 0 means that there is no virtual key to send. A real key that has no mapping, such as volume
    // up, gives the same answer as an unknown one.
    EXPECT_EQ(virtualKeyFor(SDLK_UNKNOWN), 0u);
    EXPECT_EQ(virtualKeyFor(SDLK_VOLUMEUP), 0u);
}

// Each dialog settles one step of the choice. "E&xit" wins over the button flagged true, and its
// accelerator mark does not hide it. "Exit" (9) also wins over a "Close" (7) that comes earlier in
// the list. With neither word present the flagged button is taken, here 4.
TEST(DesktopDialogAnswers, WithoutAUserAreTheCancelLikeButton) {
    platform::DialogView prompt;
    prompt.buttons = {{1000, "&Download", true}, {1001, "E&xit", false}};
    EXPECT_EQ(cancelLikeButton(prompt), 1001);
    platform::DialogView configure;
    configure.buttons = {{1000, "&Close", true}};
    EXPECT_EQ(cancelLikeButton(configure), 1000);
    platform::DialogView twoCloses;
    twoCloses.buttons = {{7, "Close", false}, {9, "Exit", false}, {8, "OK", true}};
    EXPECT_EQ(cancelLikeButton(twoCloses), 9);
    platform::DialogView plain;
    plain.buttons = {{3, "Yes", false}, {4, "Go", true}};
    EXPECT_EQ(cancelLikeButton(plain), 4);

    // The icon bits in the first pair must not disturb the choice. Boxes with a Cancel button
    // answer with it; the others give OK, No or Abort.
    const std::pair<unsigned, int> boxes[] = {{MB_OK | MB_ICONWARNING, IDOK}, {MB_OKCANCEL, IDCANCEL},
                                              {MB_YESNO, IDNO},               {MB_YESNOCANCEL, IDCANCEL},
                                              {MB_RETRYCANCEL, IDCANCEL},     {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const auto& [flags, answer] : boxes) EXPECT_EQ(cancelLikeAnswer(flags), answer) << flags;
}

// A single "&" is dropped and a double one becomes one. A lone "&" at the end of the text has no
// letter after it and leaves nothing.
TEST(DesktopDialogAnswers, LoseOnlyTheirAcceleratorMarks) {
    EXPECT_EQ(withoutAccelerators("&Close"), "Close");
    EXPECT_EQ(withoutAccelerators("Save && E&xit"), "Save & Exit");
    EXPECT_EQ(withoutAccelerators("&"), "");
}

TEST(DesktopDialogs, UnattendedWriteTheirTextsToStandardError) {
    // Set before the dialogs are made, so it holds for the constructor and for both calls.
    setenv("MIREVAL_DIALOGS", "stderr", 1);
    DesktopDialogs dialogs;
    platform::DialogView prompt;
    prompt.caption = "\"Mireval 2\" Screensaver v2.1";
    prompt.texts = {"Cannot find appropriate version of Microsoft DirectX."};
    prompt.buttons = {{1000, "Download", true}, {1001, "Exit", false}};
    testing::internal::CaptureStderr();
    // Exit is the answer although Download is the flagged button, which ties the unattended dialog
    // to the rule of cancelLikeButton.
    EXPECT_EQ(dialogs.runDialog(prompt), 1001);
    EXPECT_EQ(dialogs.messageBox("Caption", "Some text", MB_TASKMODAL | MB_ICONWARNING), IDOK);
    const std::string written = testing::internal::GetCapturedStderr();
    unsetenv("MIREVAL_DIALOGS");
    EXPECT_NE(written.find("\"Mireval 2\" Screensaver v2.1"), std::string::npos);
    EXPECT_NE(written.find("Cannot find appropriate version of Microsoft DirectX."), std::string::npos);
    EXPECT_NE(written.find("(answered: Exit)"), std::string::npos);
    EXPECT_NE(written.find("Some text"), std::string::npos);
}

// --- xdg-open ------------------------------------------------------------------

class DesktopShellTest : public ::testing::Test {
protected:
    DesktopShellTest() {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("mireval-shell-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // PATH belongs to the whole process, so it is kept here and put back by the destructor.
        // The check is needed because a string cannot be made from a null pointer.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    ~DesktopShellTest() override {
        setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    // A stand-in xdg-open that writes its argument count and arguments.
    void installFakeOpener() {
        const auto script = folder / "xdg-open";
        // The arguments go to args.tmp first and are then renamed. A rename within one folder
        // happens at once, so the waiting side cannot read a half-written file.
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \""
                              << (folder / "args.tmp").string() << "\"\nmv \"" << (folder / "args.tmp").string()
                              << "\" \"" << (folder / "args").string() << "\"\n";
        chmod(script.c_str(), 0755);
        // The test's folder comes first, so its script is found before a real xdg-open. The system
        // folders must follow, because the script itself calls mv.
        setenv("PATH", (folder.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    std::string waitForArguments() {
        const auto file = folder / "args";
        // The script may still be running when openAddress returns. The wait ends after 500 times
        // 10 ms, about five seconds; the text is then empty and the comparison fails instead of
        // hanging.
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::filesystem::path folder;
    std::string savedPath;
};

TEST_F(DesktopShellTest, HandsTheAddressToXdgOpenAsOneArgument) {
    installFakeOpener();
    DesktopShell shell;
    // Full of characters a shell would act on: a space, ";", "$(...)", "&" and backquotes. An
    // argument count of 1 and the unchanged text show that no shell read it.
    const std::string address = "mailto:support@lirapix.example?subject=a b;$(touch x)&body=`id`";
    EXPECT_TRUE(shell.openAddress(address));
    EXPECT_EQ(waitForArguments(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
}

TEST_F(DesktopShellTest, FailsWhenThereIsNoXdgOpen) {
    // The folder is empty and is the whole of PATH, so no xdg-open can be found.
    setenv("PATH", folder.c_str(), 1);
    DesktopShell shell;
    EXPECT_FALSE(shell.openAddress("https://www.lirapix.example/"));
    EXPECT_FALSE(shell.startProcess("control.exe desk.cpl,,1"));
}

// --- Signals -----------------------------------------------------------------------

TEST_F(UserTest, DesktopTerminationSignalLooksLikeTheUserLeaving) {
    HWND window = makeWindow();
    drain();
    clearSeen();
    DesktopEvents events;
    // The events object must exist by now, since without a handler SIGTERM would end the test
    // program. The window messages are looked for after pump().
    raise(SIGTERM);
    events.pump();
    std::vector<Seen> lost = seen({WM_ACTIVATEAPP, WM_ACTIVATE});
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].window, window);
    EXPECT_EQ(LOWORD(lost[0].wParam), WA_INACTIVE);
    EXPECT_EQ(lost[1].wParam, static_cast<WPARAM>(FALSE));
    events.pump();  // noted once
    EXPECT_EQ(seen({WM_ACTIVATEAPP}).size(), 1u);
}

TEST_F(UserTest, DesktopTerminationSignalWaitsForAWindow) {
    DesktopEvents events;
    raise(SIGINT);
    // There is no window yet to tell, so the signal has to be kept for a later pump and not used
    // up by this one.
    events.pump();
    HWND window = makeWindow();
    drain();
    events.pump();
    std::vector<Seen> lost = seen({WM_ACTIVATEAPP});
    ASSERT_EQ(lost.size(), 2u);  // activated on creation, then the signal
    EXPECT_EQ(lost[1].window, window);
    EXPECT_EQ(lost[1].wParam, static_cast<WPARAM>(FALSE));
}
