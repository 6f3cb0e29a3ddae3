// The menu's state machine.
//
// The state is written by the main thread (keys, timers) and by the mouse
// input thread (presses and moves), and read by the main thread as it draws.
// A small lock (menuLock) keeps each operation whole: a press that toggles a
// panel and moves a slider is never seen half done, and the slider value,
// knob offset and wait text always agree. A lock rather than atomics because
// the rules read and write several fields together. The drawing copies what
// it needs under the lock and blends without it, so the input thread is not
// held up for a whole frame. `shown` is also an atomic, so that the frame
// loop can ask menuShown() while it holds screenLock without taking the menu
// lock. Lock order: the pointer operations read the cursor position under
// screenLock and leave it before they take menuLock; nothing takes
// screenLock while holding menuLock.
#include "menu/menu_controller.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "graphics/blend.h"
#include "graphics/frame_buffer.h"
#include "graphics/software_cursor.h"
#include "graphics/text.h"
#include "menu/menu_assets.h"
#include "shell/design_space.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/session_state.h"
#include "sound/sound_streamer.h"
#include "support/long_range.h"

ExitActions exitActions;

namespace {

constexpr LONG volumeStep = 500;
constexpr DWORD waitTimeMinimum = 1;
constexpr DWORD waitTimeMaximum = 30;

constexpr BYTE fadeStep = 20;
constexpr BYTE fadeInLast = 236;   // from here the next tick is the last of the fade-in
constexpr BYTE fadeOutLast = 20;   // and from here the last of the fade-out
constexpr BYTE opaque = 255;
constexpr BYTE textShownAbove = 128;
constexpr int logoHoldTicks = 120;

struct MenuState {
    std::atomic<bool> shown;
    BYTE alpha;
    bool fadingIn, fadingOut;
    bool helpOpen, aboutOpen, authorsOpen;
    int mainHighlight, helpHighlight, aboutHighlight;
    LONG volumeMinimum, volumeMaximum;
    LONG volumeKnob, volumeSliderWidth;
    DWORD waitMinimum, waitMaximum;
    LONG waitKnob, waitSliderWidth;
    char waitText[waitTextSize];
    int logoFrame, logoTicks;
    HWND window;
};

MenuState menu;
std::mutex menuLock;

MenuView viewOf(const MenuState& state) {
    MenuView view{};
    view.shown = state.shown.load();
    view.alpha = state.alpha;
    view.helpOpen = state.helpOpen;
    view.aboutOpen = state.aboutOpen;
    view.authorsOpen = state.authorsOpen;
    view.mainHighlight = state.mainHighlight;
    view.helpHighlight = state.helpHighlight;
    view.aboutHighlight = state.aboutHighlight;
    view.volumeKnob = state.volumeKnob;
    view.waitKnob = state.waitKnob;
    std::copy(std::begin(state.waitText), std::end(state.waitText), view.waitText);
    view.logoFrame = state.logoFrame;
    return view;
}

SaverSettings& settings() { return sessionState.settings; }

LONG hotWidth(const MenuItemLayout& row) { return row.hotRight - row.hotLeft; }

bool hit(const MenuItemLayout& row, POINT point) {
    return point.x >= row.hotLeft && point.x < row.hotRight && point.y >= row.hotTop && point.y < row.hotBottom;
}

// The first of rows first..count-1 containing the point; 0 if none.
int firstHit(const MenuItemLayout* rows, int first, int count, POINT point) {
    for (int row = first; row < count; ++row)
        if (hit(rows[row], point)) return row;
    return 0;
}

// The cursor's position as a design point.
POINT pointerInDesign() {
    EnterCriticalSection(&screenLock);
    const LONG x = softwareCursor.x;
    const LONG y = softwareCursor.y;
    LeaveCriticalSection(&screenLock);
    return POINT{toDesignX(x), toDesignY(y)};
}

void formatWaitText(MenuState& state) {
    std::snprintf(state.waitText, sizeof(state.waitText), "%i", static_cast<int>(settings().waitTime));
}

void applyVolume(LONG volume) {
    settings().soundVolume = volume;
    setVolume(volume);
}

LONG volumeKnobFor(const MenuState& state, LONG volume) {
    return clampedToLong(static_cast<double>(volume) / (state.volumeMaximum - state.volumeMinimum) *
                         state.volumeSliderWidth);
}

void mapVolumeSlider(MenuState& state, POINT point) {
    if (!hit(volumeSliderLayout, point)) return;
    state.volumeKnob = point.x - volumeSliderLayout.hotLeft;
    LONG volume = static_cast<LONG>((state.volumeMaximum - state.volumeMinimum) *
                                    (static_cast<double>(state.volumeKnob) / state.volumeSliderWidth));
    volume = std::max(volume, state.volumeMinimum);
    volume = std::min(volume, state.volumeMaximum);
    applyVolume(volume);
}

// No minimum is added: the leftmost offsets give 0, raised to 1, and the
// rightmost column gives 28.
void mapWaitSlider(MenuState& state, POINT point) {
    if (!hit(waitSliderLayout, point)) return;
    state.waitKnob = point.x - waitSliderLayout.hotLeft;
    DWORD waitTime = static_cast<DWORD>(
        (static_cast<double>(state.waitMaximum - state.waitMinimum) / state.waitSliderWidth) * state.waitKnob);
    waitTime = std::max(waitTime, state.waitMinimum);
    waitTime = std::min(waitTime, state.waitMaximum);
    settings().waitTime = waitTime;
    formatWaitText(state);
}

void mapSliders(MenuState& state, POINT point) {
    mapVolumeSlider(state, point);
    mapWaitSlider(state, point);
}

void chooseExit(bool ExitActions::*action) {
    exitActions.*action = true;
    requestClose();
}

// Rules in this order; each sees what the ones before it left.
void pressAt(MenuState& state, POINT point) {
    mapSliders(state, point);
    if (!state.aboutOpen && !state.authorsOpen && hit(mainMenuLayout[mainHelpButton], point))
        state.helpOpen = !state.helpOpen;
    if (state.helpOpen && hit(helpPanelLayout[helpCloseBox], point)) {
        state.helpOpen = false;
        state.helpHighlight = 0;
        state.mainHighlight = firstHit(mainMenuLayout, mainHelpButton, mainMenuRows, point);
    }
    if (!state.helpOpen && !state.authorsOpen && hit(mainMenuLayout[mainAboutButton], point))
        state.aboutOpen = !state.aboutOpen;
    if (state.aboutOpen && hit(aboutPanelLayout[aboutCloseBox], point)) {
        state.aboutOpen = false;
        state.aboutHighlight = 0;
    }
    if (state.aboutOpen && hit(aboutPanelLayout[aboutSiteLink], point)) chooseExit(&ExitActions::openWebSite);
    if (hit(mainMenuLayout[mainUninstallButton], point)) chooseExit(&ExitActions::uninstallChosen);
    if (state.aboutOpen && hit(aboutPanelLayout[aboutMailLink], point)) chooseExit(&ExitActions::openInfoMail);
    if (state.helpOpen && hit(helpPanelLayout[helpSupportLink], point)) chooseExit(&ExitActions::openSupportMail);
    if (state.authorsOpen && hit(authorsPanelLayout, point)) state.authorsOpen = false;
    if (state.aboutOpen && hit(aboutPanelLayout[aboutAuthorsButton], point)) {
        state.aboutOpen = false;
        state.aboutHighlight = 0;
        state.authorsOpen = true;
    }
}

void highlightAt(MenuState& state, POINT point) {
    state.mainHighlight = firstHit(mainMenuLayout, mainHelpButton, mainMenuRows, point);
    state.helpHighlight = hit(helpPanelLayout[helpSupportLink], point) ? helpSupportLink : 0;
    state.aboutHighlight = firstHit(aboutPanelLayout, aboutSiteLink, aboutPanelRows, point);
}

void keyWhileShown(MenuState& state, WPARAM key) {
    SaverSettings& values = settings();
    switch (key) {
        case VK_RIGHT:
            values.soundVolume = std::min(longSum(values.soundVolume, volumeStep), state.volumeMaximum);
            state.volumeKnob = volumeKnobFor(state, values.soundVolume);
            setVolume(values.soundVolume);
            break;
        case VK_LEFT:
            values.soundVolume = std::max(longSum(values.soundVolume, -volumeStep), state.volumeMinimum);
            state.volumeKnob = volumeKnobFor(state, values.soundVolume);
            setVolume(values.soundVolume);
            break;
        case VK_SPACE:
        case VK_ESCAPE:
            if (state.fadingIn || state.fadingOut) break;
            SetTimer(state.window, fadeOutTimer, fadeTimerPeriod, nullptr);
            // After the menu has gone the mouse must move from where it is now.
            GetCursorPos(&runState.session->startPoint);
            state.fadingOut = true;
            break;
        default:
            break;
    }
}

// Only Space reaches the hidden menu: the saver window ends the run on
// every other key.
void keyWhileHidden(MenuState& state, WPARAM key) {
    if (key != VK_SPACE || state.fadingIn || state.fadingOut) return;
    SetTimer(state.window, fadeInTimer, fadeTimerPeriod, nullptr);
    state.shown.store(true);
    setCursorActive(true);
    state.fadingIn = true;
}

void fadeInTick(MenuState& state) {
    if (state.alpha < fadeInLast) {
        state.alpha = static_cast<BYTE>(state.alpha + fadeStep);
        return;
    }
    state.alpha = opaque;
    KillTimer(state.window, fadeInTimer);
    state.fadingIn = false;
}

void fadeOutTick(MenuState& state) {
    if (state.alpha > fadeOutLast) {
        state.alpha = static_cast<BYTE>(state.alpha - fadeStep);
        return;
    }
    state.alpha = 0;
    KillTimer(state.window, fadeOutTimer);
    state.shown.store(false);
    setCursorActive(false);
    state.helpOpen = state.aboutOpen = state.authorsOpen = false;
    state.fadingOut = false;
}

// The logo rests on frame 0 for 120 ticks, then steps through its frames.
void logoTick(MenuState& state) {
    if (state.logoFrame == 0 && state.logoTicks < logoHoldTicks) {
        ++state.logoTicks;
        return;
    }
    ++state.logoFrame;
    state.logoTicks = 0;
    if (state.logoFrame >= spriteSequenceFrames) state.logoFrame = 0;
}

void blendSprite(const Sprite* sprite, FrameBuffer* frame, BYTE alpha) {
    blendImage(sprite->image, frame, alpha, sprite->origin.x, sprite->origin.y);
}

// A bar filled from the slider's left edge up to the knob; a knob left of
// the edge (a volume below the range, as read) draws nothing.
void blendSlider(const Sprite* slider, LONG knob, FrameBuffer* frame, BYTE alpha) {
    blendImagePart(slider->image, frame, alpha, slider->origin.x, slider->origin.y,
                   static_cast<uint32_t>(std::max<LONG>(knob, 0)), slider->image->height);
}

}  // namespace

bool menuShown() { return menu.shown.load(); }

void startMenu(HWND saverWindow) {
    {
        std::lock_guard<std::mutex> guard(menuLock);
        MenuState& state = menu;
        state.window = saverWindow;
        // The range the sound streaming set as it started.
        state.volumeMinimum = soundStreamer.volumeMinimum;
        state.volumeMaximum = soundStreamer.volumeMaximum;
        state.waitMinimum = waitTimeMinimum;
        state.waitMaximum = waitTimeMaximum;
        formatWaitText(state);
        state.waitSliderWidth = hotWidth(waitSliderLayout);
        // The stored values as read, so far out of range too.
        state.waitKnob = clampedToLong(static_cast<double>(settings().waitTime) /
                                       (state.waitMaximum - state.waitMinimum) * state.waitSliderWidth);
        state.volumeSliderWidth = hotWidth(volumeSliderLayout);
        state.volumeKnob = clampedToLong(static_cast<double>(state.volumeSliderWidth) * settings().soundVolume /
                                         (state.volumeMaximum - state.volumeMinimum));
    }
    SetTimer(saverWindow, logoTimer, logoTimerPeriod, nullptr);
}

void onKeyDown(WPARAM key) {
    std::lock_guard<std::mutex> guard(menuLock);
    if (menu.shown.load())
        keyWhileShown(menu, key);
    else
        keyWhileHidden(menu, key);
}

void onTimer(UINT_PTR id) {
    std::lock_guard<std::mutex> guard(menuLock);
    if (id == fadeInTimer) fadeInTick(menu);
    if (id == fadeOutTimer) fadeOutTick(menu);
    if (id == logoTimer) logoTick(menu);
}

void onPointerPressed() {
    const POINT point = pointerInDesign();
    std::lock_guard<std::mutex> guard(menuLock);
    if (!menu.shown.load()) return;
    pressAt(menu, point);
}

void onPointerMoved(bool buttonHeld) {
    const POINT point = pointerInDesign();
    std::lock_guard<std::mutex> guard(menuLock);
    if (!menu.shown.load()) return;
    if (buttonHeld) mapSliders(menu, point);
    highlightAt(menu, point);
}

MenuView currentMenuView() {
    std::lock_guard<std::mutex> guard(menuLock);
    return viewOf(menu);
}

void drawMenuPictures(FrameBuffer* frame) {
    const MenuView view = currentMenuView();
    const MenuAssets& assets = menuAssets;
    if (view.shown) {
        blendSprite(assets.mainMenu[view.mainHighlight], frame, view.alpha);
        blendSlider(assets.volumeSlider, view.volumeKnob, frame, view.alpha);
        blendSlider(assets.waitSlider, view.waitKnob, frame, view.alpha);
        if (view.helpOpen) blendSprite(assets.helpPanel[view.helpHighlight], frame, view.alpha);
        if (view.aboutOpen) blendSprite(assets.aboutPanel[view.aboutHighlight], frame, view.alpha);
        if (view.authorsOpen) blendSprite(assets.authorsPanel, frame, view.alpha);
    }
    const SequenceSprite* logo = assets.logo;
    blendImage(logo->frames[view.logoFrame], frame, opaque, logo->origin.x, logo->origin.y);
}

void drawMenuText(HDC dc) {
    const MenuView view = currentMenuView();
    if (!view.shown) return;
    HFONT font = CreateFontA(toScreenY(16), toScreenX(8), 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN | DEFAULT_PITCH,
                             "Courier New");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Not blended: the number appears once the fade-in passes half way.
    if (view.alpha > textShownAbove)
        drawText(dc, view.waitText, toScreenX(waitTextX), toScreenY(waitTextY), toScreenX(waitTextWidth),
                 toScreenY(waitTextHeight), DT_RIGHT, waitTextColour);
    SelectObject(dc, previous);
    DeleteObject(font);
}
