/*
 * Puts the program's global state into the shape the menu controller works on and drives the
 * controller by direct calls, with no message loop or waiting. The constructor and destructor set
 * up and undo the session, window and lock around each test; start must come before keys, pointer
 * calls and ticks.
 */
#include "menu/menu_fixture.h"

#include <filesystem>

#include "graphics/software_cursor.h"
#include "menu/menu_assets.h"
#include "shell/design_space.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/session_state.h"
#include "sound/sound_streamer.h"
#include "support/media_fixtures.h"
#include "support/plain_window.h"

namespace fs = std::filesystem;

MenuTest::MenuTest() {
    window = createPlainWindow("MenuTest", "Menu");
    runState.session = createSaverSession();
    runState.session->window = window;
    // With the screen at the design size, a cursor position and a design point are the same
    // numbers.
    screenWidth = designWidth;
    screenHeight = designHeight;
    InitializeCriticalSection(&screenLock);
    softwareCursor.width = softwareCursor.height = 16;
}

MenuTest::~MenuTest() {
    if (picturesLoaded) releaseMenuAssets();
    DeleteCriticalSection(&screenLock);
    DestroyWindow(window);
    freeSaverSession(runState.session);
    // Cleared so that the global does not keep pointing at the freed record.
    runState.session = nullptr;
}

void MenuTest::start(LONG volume, DWORD waitTime) {
    // The range startSound sets, without its thread.
    soundStreamer.volumeMinimum = 0;
    soundStreamer.volumeMaximum = 10000;
    sessionState.settings.soundVolume = volume;
    sessionState.settings.waitTime = waitTime;
    startMenu(window);
}

bool MenuTest::loadPictures() {
    const std::string kit = mediaFixture("kit --frames 2 --seconds 1");
    if (kit.empty()) return false;
    const fs::path folder = fs::path(sim.driveFolder()) / "menu";
    fs::create_directories(folder);
    for (const fs::directory_entry& file : fs::directory_iterator(kit))
        fs::copy_file(file.path(), folder / file.path().filename(), fs::copy_options::overwrite_existing);
    // Set before the load, so the destructor calls releaseMenuAssets even when loadMenuAssets
    // fails.
    picturesLoaded = true;
    return SUCCEEDED(loadMenuAssets("C:\\menu"));
}

// Writes the cursor without screenLock, so it suits only tests that drive the menu from one
// thread.
void MenuTest::pointAt(LONG x, LONG y) {
    softwareCursor.x = x;
    softwareCursor.y = y;
}

void MenuTest::press(LONG x, LONG y) {
    pointAt(x, y);
    onPointerPressed();
}

void MenuTest::moveTo(LONG x, LONG y, bool held) {
    pointAt(x, y);
    onPointerMoved(held);
}

void MenuTest::tick(UINT_PTR timer, int count) {
    for (int i = 0; i < count; ++i) onTimer(timer);
}

void MenuTest::open() {
    key(VK_SPACE);
    // Seven ticks give alpha 140, so 20 a tick: twelve reach 240 and the thirteenth ends at 255.
    tick(fadeInTimer, 13);
}

bool MenuTest::closeRequested() const { return runState.session->closing.load() != 0; }
