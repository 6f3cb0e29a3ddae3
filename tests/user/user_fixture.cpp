/*
 * Records the messages that reach a test window and pumps the queue for the tests. The window
 * procedure appends each message to a log, then returns a canned answer if one was set or falls
 * through to default processing. Both the log and the answers are function-local statics shared by
 * the whole process, so the fixture empties them on construction and again on destruction. A test
 * usually makes a window, drains the queue and filters the log with seen().
 */
#include "user_fixture.h"

#include <map>
#include <optional>

namespace {

std::vector<Seen>& log() {
    static std::vector<Seen> entries;
    return entries;
}

std::map<UINT, LRESULT>& answers() {
    static std::map<UINT, LRESULT> table;
    return table;
}

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    log().push_back({window, message, wParam, lParam});
    if (auto found = answers().find(message); found != answers().end()) return found->second;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void answerWith(UINT message, LRESULT result) { answers()[message] = result; }

UserTest::UserTest() {
    log().clear();
    answers().clear();
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "Recorder";
    RegisterClassA(&wc);
}

UserTest::~UserTest() {
    log().clear();
    answers().clear();
}

HWND UserTest::makeWindow(DWORD style, RECT rect, HWND parent, const char* title) {
    return CreateWindowExA(0, "Recorder", title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

std::vector<MSG> UserTest::drain(size_t limit) {
    std::vector<MSG> taken;
    MSG msg;
    // The limit also ends the loop when messages keep coming, as WM_PAINT does for a window that
    // is never validated.
    while (taken.size() < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg);
        // WM_QUIT is returned to the caller but not dispatched, and whatever is queued behind it
        // stays there.
        if (msg.message == WM_QUIT) break;
        DispatchMessageA(&msg);
    }
    return taken;
}

std::vector<Seen> UserTest::seen(std::initializer_list<UINT> kinds) const {
    std::vector<Seen> out;
    for (const Seen& s : log())
        for (UINT k : kinds)
            if (s.message == k) out.push_back(s);
    return out;
}

void UserTest::clearSeen() { log().clear(); }

void UserTest::presentFrames(size_t count) {
    static const uint8_t pixel[4] = {};
    platform::FrameView frame;
    frame.width = 1;
    frame.height = 1;
    frame.bitsPerPixel = 32;
    frame.pitch = 4;
    frame.pixels = pixel;
    for (size_t i = 0; i < count; ++i) sim.display.present(frame);
}
