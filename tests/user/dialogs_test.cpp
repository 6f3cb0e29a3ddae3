// Modal dialogs from a resource table, and message boxes.
#include "kernel/process.h"
#include "user_fixture.h"

namespace {

// The order matters: the two buttons reach the host's view in this order, while the static text
// goes to the view's texts instead.
const DialogItemTemplate promptItems[] = {
    {1000, DialogItemKind::DefaultPushButton, 181, 39, 50, 14, "Download"},
    {1001, DialogItemKind::PushButton, 122, 39, 50, 14, "Exit"},
    {1002, DialogItemKind::StaticText, 7, 7, 224, 29, "Cannot find it."},
};
// Dialog 139 is the only template, which lets a test ask for 140 to get a missing one. The closing
// 3 is the length of promptItems and has to change with it.
const DialogTemplateResource dialogTable[] = {
    {139, 238, 60, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT, "MS Sans Serif", 10, "Prompt",
     promptItems, 3},
};
const ProgramResources testResources{dialogTable, 1, nullptr, 0};

// What the procedure saw, and how it answers.
struct Script {
    // Holds only WM_INITDIALOG and WM_COMMAND, so its length can be compared exactly.
    std::vector<std::pair<UINT, WPARAM>> messages;
    LPARAM initParam = 0;
    int endOn = 1001;  // the button that ends the dialog
    // Turned off by the test that wants to see the template's own texts.
    bool renameInInit = true;
};
// A dialog procedure is a plain function, so it reaches the running test's state through this
// pointer. The Dialogs fixture sets it and clears it again, and promptProc follows it unchecked,
// so the procedure may only run while such a fixture is alive.
Script* script = nullptr;

INT_PTR CALLBACK promptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG && message != WM_COMMAND) return FALSE;
    script->messages.push_back({message, wParam});
    if (message == WM_INITDIALOG) {
        script->initParam = lParam;
        if (script->renameInInit) {
            SetWindowTextA(dialog, "\"Mireval 2\" Screensaver v2.1");
            SetDlgItemTextA(dialog, 1002, "Changed text.");
        }
        return TRUE;
    }
    // The low word of wParam is the control's id and the high word its notification code. A button
    // other than endOn is recorded but leaves the dialog open.
    if (LOWORD(wParam) == script->endOn) EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

}  // namespace

class Dialogs : public UserTest {
protected:
    Dialogs() {
        sim.machine().service<platform::Process>().resources = &testResources;
        script = &state;
    }
    ~Dialogs() override { script = nullptr; }
    // The 77 is an arbitrary mark that must arrive unchanged as the lParam of WM_INITDIALOG.
    INT_PTR run(int id = 139) {
        return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), nullptr, promptProc, 77);
    }
    Script state;
};

// The host presses 1000 twice, which does not end the dialog, and then 1001, which does. That
// makes one WM_INITDIALOG and three WM_COMMAND messages, four in all, and three showings.
TEST_F(Dialogs, RunUntilTheProcedureEndsThemAndReturnItsResult) {
    sim.dialogs.answers = {1000, 1000, 1001};
    state.endOn = 1001;
    EXPECT_EQ(run(), 1001);
    ASSERT_EQ(state.messages.size(), 4u);
    EXPECT_EQ(state.messages[0].first, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(state.initParam, 77);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(state.messages[i].second, MAKEWPARAM(1000, BN_CLICKED));
    EXPECT_EQ(state.messages[3].second, MAKEWPARAM(1001, BN_CLICKED));
    EXPECT_EQ(sim.dialogs.dialogs.size(), 3u);  // shown once per press
}

// The procedure changes the caption and text during WM_INITDIALOG, before the first showing, so
// the host must be given the changed texts and not those of the template.
TEST_F(Dialogs, ShowTheCaptionAndTextsTheProcedureSet) {
    sim.dialogs.answers = {1001};
    run();
    ASSERT_EQ(sim.dialogs.dialogs.size(), 1u);
    const platform::DialogView& view = sim.dialogs.dialogs[0];
    EXPECT_EQ(view.resourceId, 139);
    EXPECT_EQ(view.caption, "\"Mireval 2\" Screensaver v2.1");
    EXPECT_EQ(view.texts, std::vector<std::string>{"Changed text."});
    ASSERT_EQ(view.buttons.size(), 2u);
    EXPECT_EQ(view.buttons[0].id, 1000);
    EXPECT_EQ(view.buttons[0].text, "Download");
    EXPECT_TRUE(view.buttons[0].isDefault);
    EXPECT_EQ(view.buttons[1].id, 1001);
    EXPECT_FALSE(view.buttons[1].isDefault);
}

TEST_F(Dialogs, KeepTheTemplatesCaptionWhenNotRenamed) {
    state.renameInInit = false;
    sim.dialogs.answers = {1001};
    run();
    EXPECT_EQ(sim.dialogs.dialogs.at(0).caption, "Prompt");
    EXPECT_EQ(sim.dialogs.dialogs.at(0).texts, std::vector<std::string>{"Cannot find it."});
}

TEST_F(Dialogs, UnscriptedPressTheDefaultButton) {
    // With no scripted answer the host presses the default button, 1000. The dialog must end on
    // that one, as the usual 1001 would never be pressed.
    state.endOn = 1000;
    EXPECT_EQ(run(), 1000);
}

TEST_F(Dialogs, LeaveNoWindowBehind) {
    sim.dialogs.answers = {1001};
    HWND seenDialog = nullptr;
    sim.shell.onStartProcess = nullptr;
    run();
    // Stops at the first top-level window and stores it, so a single window left over is enough to
    // make the check below fail.
    EnumWindows([](HWND w, LPARAM found) -> BOOL {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&seenDialog));
    EXPECT_EQ(seenDialog, nullptr);
}

TEST_F(Dialogs, AMissingTemplateFailsWithoutShowingAnything) {
    // Cleared first, so that the code read below must come from the failed call.
    SetLastError(0);
    EXPECT_EQ(run(140), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_TRUE(sim.dialogs.dialogs.empty());
    EXPECT_TRUE(state.messages.empty());
    // A template asked for by name is not found either, as the table knows only numbers.
    EXPECT_EQ(DialogBoxParamA(nullptr, "NAMED", nullptr, promptProc, 0), -1);
}

// An ordinary window is a valid handle but no dialog, and it gets the same error as a bad handle.
TEST_F(Dialogs, EndDialogRefusesAWindowThatIsNoDialog) {
    HWND window = makeWindow();
    EXPECT_FALSE(EndDialog(window, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(UserTest, MessageBoxesAreShownByTheHostAsGiven) {
    EXPECT_EQ(MessageBoxA(nullptr, "Screensaver media files not found, try to reinstall it",
                          "\"Mireval 2\" Screensaver v2.1  error", MB_TASKMODAL | MB_ICONWARNING),
              IDOK);
    // Null texts are allowed: the caption then becomes "Error", as on Windows, and the text is
    // empty.
    MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
    ASSERT_EQ(sim.dialogs.messageBoxes.size(), 2u);
    EXPECT_EQ(sim.dialogs.messageBoxes[0].caption, "\"Mireval 2\" Screensaver v2.1  error");
    EXPECT_EQ(sim.dialogs.messageBoxes[0].text, "Screensaver media files not found, try to reinstall it");
    // MB_TASKMODAL is 0x2000 and MB_ICONWARNING is 0x30, so the flags reach the host joined and
    // unchanged.
    EXPECT_EQ(sim.dialogs.messageBoxes[0].flags, 0x2030u);
    EXPECT_EQ(sim.dialogs.messageBoxes[1].caption, "Error");
    EXPECT_EQ(sim.dialogs.messageBoxes[1].text, "");
}
