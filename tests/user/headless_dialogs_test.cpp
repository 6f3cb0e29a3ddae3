// The desktop host's dialogs on a machine without a display a user can see:
// with DISPLAY unset SDL still starts (on its offscreen driver), but nothing
// it shows reaches anyone, so every dialog and message box goes to standard
// error on its own and answers as its cancel-like button.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_dialogs.h"
#include "support/media_fixtures.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;

// The text the installed program is expected to write when started with /c; it has to match the
// program's configure dialog word for word.
constexpr char configureText[] = "To get access to Screensaver settings press Space key when it's running.";

// No X or Wayland display, and no explicit choice of how to answer.
void forgetTheDisplay() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("MIREVAL_DIALOGS");
    // The cases below set this variable for themselves, so one left from the case before must not
    // leak into the next.
    unsetenv("SDL_VIDEODRIVER");
}

// The default button is deliberately not the cancel-like one: an answer of 1001 can only come from
// choosing "Exit", not from pressing the default.
platform::DialogView downloadPrompt() {
    platform::DialogView prompt;
    prompt.caption = "\"Mireval 2\" Screensaver v2.1";
    prompt.texts = {"Cannot find appropriate version of Microsoft DirectX."};
    prompt.buttons = {{1000, "Download", true}, {1001, "Exit", false}};
    return prompt;
}

// SDL's own fall-backs when there is no display: the one it picks by itself,
// and the dummy driver asked for by name.
struct NoDisplayCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must
    // differ between cases.
    const char* name;
    const char* videoDriver;  // null: SDL chooses
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, DialogsAndMessageBoxesGoToStandardError) {
    forgetTheDisplay();
    // Comes after forgetTheDisplay, which clears the same variable and would otherwise undo the
    // choice.
    if (GetParam().videoDriver) setenv("SDL_VIDEODRIVER", GetParam().videoDriver, 1);
    platform::desktop::DesktopDialogs dialogs;
    // The answers are kept and checked only after the capture has ended, so that failure messages
    // do not end up in the captured text.
    testing::internal::CaptureStderr();
    const int dialogAnswer = dialogs.runDialog(downloadPrompt());
    const int boxAnswer = dialogs.messageBox("Caption", "Screensaver media files not found, try to reinstall it",
                                             MB_TASKMODAL | MB_ICONWARNING);
    const std::string written = testing::internal::GetCapturedStderr();
    // Asked before the video is shut down, while the driver chosen for this case is still the one
    // in use.
    EXPECT_FALSE(platform::desktop::showsWindows());
    // SDL picks its driver when video starts, so it has to be shut down here for the next case to
    // get its own.
    platform::desktop::shutdownVideo();

    EXPECT_EQ(dialogAnswer, 1001);
    EXPECT_EQ(boxAnswer, IDOK);
    // The caption is written in square brackets, which tells it from the same words inside a
    // message.
    EXPECT_NE(written.find("[\"Mireval 2\" Screensaver v2.1]"), std::string::npos) << written;
    EXPECT_NE(written.find("Cannot find appropriate version of Microsoft DirectX."), std::string::npos) << written;
    EXPECT_NE(written.find("(answered: Exit)"), std::string::npos) << written;
    EXPECT_NE(written.find("[Caption]"), std::string::npos) << written;
    EXPECT_NE(written.find("Screensaver media files not found, try to reinstall it"), std::string::npos) << written;
    EXPECT_NE(written.find("(answered: OK)"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Desktop, NoDisplay,
                         ::testing::Values(NoDisplayCase{"SdlChooses", nullptr},
                                           NoDisplayCase{"DummyDriver", "dummy"},
                                           NoDisplayCase{"OffscreenDriver", "offscreen"}),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

// --- The installed program -------------------------------------------------------

// The saver program is built next to the setup program.
fs::path saverProgram() { return fs::path(MIREVAL_SETUP).parent_path() / "mireval"; }

struct ProgramRun {
    // Stays -1 unless the program ended normally, so a crash cannot pass for exit code 0.
    int code = -1;
    std::string standardError;
};

// Runs the real setup program and then the saver it installed, both as child processes. They share
// a machine folder below a temporary root, so no test touches the user's own installation.
class InstalledProgram : public ::testing::Test {
protected:
    // The steps depend on each other: the root must exist before a command runs, and the install
    // must succeed before the program's path is asked for. A failed assertion here keeps the test
    // body from running.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mireval-headless-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. The root is
        // set only after it succeeds, which keeps TearDown from removing a folder that was never
        // made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ASSERT_TRUE(fs::exists(saverProgram())) << "the saver program is not built: " << saverProgram();
        const std::string media = mediaFixture("demo");
        ASSERT_FALSE(media.empty()) << "the media generator failed";
        ASSERT_EQ(shell("'" MIREVAL_SETUP "' --program '" + saverProgram().string() + "' --media '" + media +
                        "' >/dev/null 2>&1"),
                  0);
        // The path is printed with a line end, which is stripped below; otherwise it would become
        // part of the quoted command.
        installed = output("'" MIREVAL_SETUP "' --print-program");
        while (!installed.empty() && installed.back() == '\n') installed.pop_back();
        ASSERT_TRUE(fs::exists(installed)) << installed;
    }
    void TearDown() override {
        // The root is empty when SetUp failed before making the folder, and then there is nothing
        // to remove.
        if (!root.empty()) fs::remove_all(root);
    }

    // Placed in front of each command, so the setup and the installed saver see the same machine
    // and neither sees a display. The space at the end separates it from the command that follows.
    std::string environment() const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MIREVAL_DIALOGS MIREVAL_MACHINE='" + root +
               "/machine' ";
    }
    int shell(const std::string& command) const {
        const int status = std::system((environment() + command).c_str());
        // std::system returns a wait status, not an exit code. Only a normal exit has a code to
        // unpack; an end by signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output(const std::string& command) const {
        FILE* pipe = ::popen((environment() + command).c_str(), "r");
        std::string text;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
        return text;
    }
    // The program's path is quoted but the switches are not, so a caller can pass several.
    // Standard error goes to a file under the root, which is read back once the program has ended.
    ProgramRun runInstalled(const std::string& switches) const {
        const std::string errors = root + "/stderr.txt";
        ProgramRun run;
        run.code = shell("'" + installed + "' " + switches + " >/dev/null 2>'" + errors + "'");
        std::ifstream in(errors);
        std::stringstream all;
        all << in.rdbuf();
        run.standardError = all.str();
        return run;
    }

    std::string root;
    std::string installed;
};

TEST_F(InstalledProgram, ShowsTheConfigureDialogOnStandardErrorWithoutADisplay) {
    // Nobody can press a button in this run, so the program returns at all only because the dialog
    // answers itself. Its single button is "Close", which also makes that the cancel-like one.
    ProgramRun run = runInstalled("/c");
    EXPECT_EQ(run.code, 0) << run.standardError;
    EXPECT_NE(run.standardError.find(configureText), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("(answered: Close)"), std::string::npos) << run.standardError;
}

}  // namespace
