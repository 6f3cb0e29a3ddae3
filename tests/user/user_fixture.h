// A sim machine with a window class whose procedure records every message.
#pragma once

#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

#include "sim/sim_machine.h"
#include "support/saver_machine.h"

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UserTest : public ::testing::Test {
protected:
    UserTest();
    ~UserTest() override;

    // A window of the recording class "Recorder".
    HWND makeWindow(DWORD style = WS_POPUP | WS_VISIBLE, RECT rect = {0, 0, 800, 600}, HWND parent = nullptr,
                    const char* title = "Recorder window");
    // Takes every message in the queue (dispatching each, as a frame loop
    // does) up to and including WM_QUIT; at most `limit` of them.
    std::vector<MSG> drain(size_t limit = 200);
    // Messages the recording procedure received, of the given kinds only.
    std::vector<Seen> seen(std::initializer_list<UINT> kinds) const;
    void clearSeen();
    void presentFrames(size_t count);

    SaverMachine sim;
};

// What the recording procedure answers for a message before it goes to
// DefWindowProcA; unset means default processing.
void answerWith(UINT message, LRESULT result);
