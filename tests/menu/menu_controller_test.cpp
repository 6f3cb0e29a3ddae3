// The menu controller's rules: fades, keys, sliders, panels, highlights and
// exit actions, each read back from what the menu would draw.
#include <limits>
#include <vector>

#include "menu/menu_fixture.h"
#include "shell/session_state.h"

namespace {

// LONG has 32 bits, so a step of 500 up from longMax or down from longMin would overflow if it
// were added without a check.
constexpr LONG longMax = std::numeric_limits<LONG>::max();
constexpr LONG longMin = std::numeric_limits<LONG>::min();

// --- Fades ----------------------------------------------------------------------------

TEST_F(MenuTest, FadesInAndOutInThirteenTicksEach) {
    // A tick moves alpha by 20 and stops at the limit. Going in, twelve ticks reach 240 and the
    // thirteenth stops at 255; going out, twelve reach 15 and the last stops at 0.
    start();
    key(VK_SPACE);
    EXPECT_TRUE(menuShown());
    std::vector<int> alphas;
    for (int i = 0; i < 13; ++i) {
        tick(fadeInTimer);
        alphas.push_back(view().alpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255}));
    key(VK_ESCAPE);
    alphas.clear();
    for (int i = 0; i < 13; ++i) {
        // The menu counts as shown during the whole fade-out, up to the tick that brings alpha to
        // 0.
        EXPECT_TRUE(menuShown()) << i;
        tick(fadeOutTimer);
        alphas.push_back(view().alpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 35, 15, 0}));
    EXPECT_FALSE(menuShown());
}

struct FadeKeyCase {
    const char* name;
    WPARAM during;    // pressed during the fade
    bool fadingOut;   // during the fade-out, else the fade-in
};

// The key is pressed after 3 of the 13 ticks. The remaining 10 reach the end just if the key
// neither reversed, restarted nor paused the fade.
class KeysDuringFades : public MenuTest, public ::testing::WithParamInterface<FadeKeyCase> {};

TEST_P(KeysDuringFades, AreIgnoredAndTheFadeRunsToItsEnd) {
    const FadeKeyCase& c = GetParam();
    start();
    if (c.fadingOut) {
        open();
        key(VK_SPACE);
    } else {
        key(VK_SPACE);
    }
    tick(c.fadingOut ? fadeOutTimer : fadeInTimer, 3);
    key(c.during);
    // 3 + 10 makes the full 13. A restarted fade-in would stand at 200 here instead of 255.
    tick(c.fadingOut ? fadeOutTimer : fadeInTimer, 10);
    EXPECT_EQ(view().alpha, c.fadingOut ? 0 : 255);
    EXPECT_EQ(menuShown(), !c.fadingOut);
    EXPECT_FALSE(closeRequested());
    // Once it has ended, Space works again.
    key(VK_SPACE);
    // The opposite fade now runs on its own timer, which shows that the ignored key left nothing
    // pending.
    tick(c.fadingOut ? fadeInTimer : fadeOutTimer, 13);
    EXPECT_EQ(menuShown(), c.fadingOut);
}

INSTANTIATE_TEST_SUITE_P(Table, KeysDuringFades,
                         ::testing::Values(FadeKeyCase{"SpaceWhileFadingIn", VK_SPACE, false},
                                           FadeKeyCase{"EscWhileFadingIn", VK_ESCAPE, false},
                                           FadeKeyCase{"SpaceWhileFadingOut", VK_SPACE, true},
                                           FadeKeyCase{"EscWhileFadingOut", VK_ESCAPE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ending the run on a key is the saver window's rule (the session tests
// show it); a key other than Space that reaches the hidden menu changes nothing.
TEST_F(MenuTest, OtherKeysDoNothingShownOrHidden) {
    start();
    open();
    key('Q');
    key(VK_RETURN);
    EXPECT_TRUE(menuShown());
    EXPECT_FALSE(closeRequested());
    key(VK_ESCAPE);
    tick(fadeOutTimer, 13);
    key('Q');
    EXPECT_FALSE(menuShown());
    EXPECT_FALSE(closeRequested());
}

// --- Arrows and sliders -------------------------------------------------------------------

struct ArrowCase {
    const char* name;
    LONG volume;
    WPARAM key;
    LONG wantVolume;
    LONG wantKnob;
};

// A step checks the limit it moves towards. Right from longMax comes down to 10000, but Left from
// longMax gives longMax - 500, since that is still above 0; Right from longMin likewise stays far
// below 0.
class Arrows : public MenuTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(Arrows, StepByFiveHundredWithinTheRange) {
    const ArrowCase& c = GetParam();
    start(c.volume);
    open();
    key(c.key);
    EXPECT_EQ(sessionState.settings.soundVolume, c.wantVolume);
    EXPECT_EQ(view().volumeKnob, c.wantKnob);
}

INSTANTIATE_TEST_SUITE_P(Table, Arrows,
                         ::testing::Values(ArrowCase{"RightAt9800", 9800, VK_RIGHT, 10000, 82},
                                           ArrowCase{"RightAtFull", 10000, VK_RIGHT, 10000, 82},
                                           ArrowCase{"LeftAt300", 300, VK_LEFT, 0, 0},
                                           ArrowCase{"LeftAt8000", 8000, VK_LEFT, 7500, 61},
                                           ArrowCase{"RightAt5000", 5000, VK_RIGHT, 5500, 45},
                                           // Stored values at the ends of the 32-bit range: the step
                                           // stops at the range's end instead of wrapping round.
                                           ArrowCase{"RightAtLongMax", longMax, VK_RIGHT, 10000, 82},
                                           ArrowCase{"LeftAtLongMin", longMin, VK_LEFT, 0, 0},
                                           ArrowCase{"LeftAtLongMax", longMax, VK_LEFT, longMax - 500, 17609361},
                                           ArrowCase{"RightAtLongMin", longMin, VK_RIGHT, longMin + 500, -17609361}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tracks cover x 421 to 502, which makes offsets 0 to 81. For the knobs, -1 means unchanged
// from the start.
struct SliderCase {
    const char* name;
    LONG x, y;
    LONG wantVolume;   // -1: unchanged from 8000
    DWORD wantWait;    // 0: unchanged from 10
    LONG wantVolumeKnob, wantWaitKnob;
    const char* wantText;
};

// Volume is offset * 10000 / 82 and wait is offset * 29 / 82, fractions dropped: offset 81 gives
// 9878 and 28, offset 41 gives a wait of 14. The right edge therefore falls short of the full
// volume, which the arrow keys can reach.
class Sliders : public MenuTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(Sliders, MapThePressToTheValueAndKeepTheRawOffset) {
    const SliderCase& c = GetParam();
    start(8000, 10);
    // Taken before the menu opens, so that an untouched slider is compared with the knob computed
    // from the settings.
    const MenuView before = view();
    open();
    press(c.x, c.y);
    EXPECT_EQ(sessionState.settings.soundVolume, c.wantVolume < 0 ? 8000 : c.wantVolume);
    EXPECT_EQ(sessionState.settings.waitTime, c.wantWait == 0 ? 10u : c.wantWait);
    // The knob is the pressed offset itself, not one computed back from the value. Offset 81
    // stores 9878, and 9878 * 82 / 10000 would drop to 80, leaving the knob one pixel beside the
    // pointer.
    EXPECT_EQ(view().volumeKnob, c.wantVolumeKnob < 0 ? before.volumeKnob : c.wantVolumeKnob);
    EXPECT_EQ(view().waitKnob, c.wantWaitKnob < 0 ? before.waitKnob : c.wantWaitKnob);
    // The text shows the value after its lower limit: offset 0 gives a wait of 0, which is raised
    // to 1, while the knob stays at 0.
    EXPECT_STREQ(view().waitText, c.wantText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sliders,
    ::testing::Values(SliderCase{"VolumeLeftEdge", 421, 485, 0, 0, 0, -1, "10"},
                      SliderCase{"VolumeRightEdge", 502, 480, 9878, 0, 81, -1, "10"},
                      SliderCase{"VolumeJustOutside", 503, 485, -1, 0, -1, -1, "10"},
                      SliderCase{"WaitLeftEdgeIsRaisedToOne", 421, 505, -1, 1, -1, 0, "1"},
                      SliderCase{"WaitRightmostColumnGives28", 502, 512, -1, 28, -1, 81, "28"},
                      SliderCase{"WaitOffset41Gives14", 462, 500, -1, 14, -1, 41, "14"},
                      SliderCase{"BetweenTheTracks", 460, 495, -1, 0, -1, -1, "10"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both moves go to the same point, so the button is the one difference. Offset 431 - 421 = 10
// gives 100000 / 82 = 1219.
TEST_F(MenuTest, DraggingMovesASliderOnlyWithTheButtonHeld) {
    start(8000, 10);
    open();
    moveTo(431, 485, false);
    EXPECT_EQ(sessionState.settings.soundVolume, 8000);
    moveTo(431, 485, true);
    EXPECT_EQ(sessionState.settings.soundVolume, 1219);
    EXPECT_EQ(view().volumeKnob, 10);
}

// A wait beyond the slider's range is shown as stored, with its knob past the track: 45 * 82 / 29
// = 127. Opening the menu must not silently change a setting the user did not touch.
TEST_F(MenuTest, StartValuesComeFromTheSettingsUnclamped) {
    start(8000, 45);
    EXPECT_STREQ(view().waitText, "45");
    EXPECT_EQ(view().waitKnob, 127);
    EXPECT_EQ(view().volumeKnob, 65);
}

// The products need more than 32 bits. A wait of 759000000 times 82 is 62238000000, and dividing
// by 29 gives 2146137931, which just fits a LONG; the largest DWORD does not fit and ends at
// longMax.
struct FarOutCase {
    const char* name;
    LONG volume;
    DWORD waitTime;
    LONG wantVolumeKnob, wantWaitKnob;
};

class StartKnobs : public MenuTest, public ::testing::WithParamInterface<FarOutCase> {};

// A knob beyond the 32-bit range stays at its end; one within it is as computed.
TEST_P(StartKnobs, OfStoredValuesFarOutOfRangeStayWithinLong) {
    const FarOutCase& c = GetParam();
    start(c.volume, c.waitTime);
    EXPECT_EQ(view().volumeKnob, c.wantVolumeKnob);
    EXPECT_EQ(view().waitKnob, c.wantWaitKnob);
}

// Negative volumes round towards zero: longMin * 82 / 10000 is about -17609365.9 and gives
// -17609365.
INSTANTIATE_TEST_SUITE_P(Table, StartKnobs,
                         ::testing::Values(FarOutCase{"LongestWait", 8000, 0xFFFFFFFFu, 65, longMax},
                                           FarOutCase{"WaitJustInRange", 8000, 759000000u, 65, 2146137931},
                                           FarOutCase{"LowestVolume", longMin, 10, -17609365, 28},
                                           FarOutCase{"HighestVolume", longMax, 10, 17609365, 28}),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest DWORD of seconds divided by 60 is 71582788 minutes, so the text needs eight digits
// and a terminator.
TEST_F(MenuTest, TheWaitTextHoldsTheLongestWaitTheSystemCanGive) {
    start(8000, 0xFFFFFFFFu / 60);
    EXPECT_STREQ(view().waitText, "71582788");
}

// --- Panels, highlights, exit actions ----------------------------------------------------------

constexpr POINT helpButton{210, 490}, aboutButton{270, 490}, helpClose{660, 30}, aboutClose{450, 45},
    authorsButton{200, 230}, authorsClose{470, 35}, uninstallButton{560, 545}, siteLink{220, 185},
    mailLink{220, 200}, supportLink{300, 180};

struct PanelCase {
    const char* name;
    std::vector<POINT> presses;
    bool help, about, authors;
};

// At most one panel is open at a time. The rows give the state after the last press, so a press
// that must be ignored is placed after the one that opens a panel.
class Panels : public MenuTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(Panels, FollowTheirRulesPressByPress) {
    const PanelCase& c = GetParam();
    start();
    open();
    for (POINT p : c.presses) press(p.x, p.y);
    EXPECT_EQ(view().helpOpen, c.help);
    EXPECT_EQ(view().aboutOpen, c.about);
    EXPECT_EQ(view().authorsOpen, c.authors);
    // Panel buttons stay inside the menu; none of these sequences may end the saver.
    EXPECT_FALSE(closeRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Panels,
    ::testing::Values(PanelCase{"HelpOpens", {helpButton}, true, false, false},
                      PanelCase{"HelpToggles", {helpButton, helpButton}, false, false, false},
                      PanelCase{"HelpCloseBox", {helpButton, helpClose}, false, false, false},
                      PanelCase{"AboutOpens", {aboutButton}, false, true, false},
                      PanelCase{"HelpButtonDoesNothingWithAboutOpen", {aboutButton, helpButton}, false, true, false},
                      PanelCase{"AboutButtonDoesNothingWithHelpOpen", {helpButton, aboutButton}, true, false, false},
                      PanelCase{"AboutCloseBox", {aboutButton, aboutClose}, false, false, false},
                      PanelCase{"AuthorsReplacesAbout", {aboutButton, authorsButton}, false, false, true},
                      PanelCase{"AuthorsCloseBoxLeavesAllClosed", {aboutButton, authorsButton, authorsClose}, false,
                                false, false},
                      PanelCase{"NoButtonsWhileAuthorsOpen", {aboutButton, authorsButton, helpButton, aboutButton},
                                false, false, true},
                      PanelCase{"AuthorsButtonWithoutAboutDoesNothing", {authorsButton}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
    const char* name;
    std::vector<POINT> presses;
    // A pointer to the member that has to be set, which lets one test body check a different
    // action for each row.
    bool ExitActions::*action;
};

class Exits : public MenuTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(Exits, ChooseTheActionAndEndTheSaver) {
    const ExitCase& c = GetParam();
    start();
    open();
    for (POINT p : c.presses) press(p.x, p.y);
    EXPECT_TRUE(exitActions.*c.action);
    EXPECT_TRUE(closeRequested());
    // The flags are added up as 0 or 1. A sum of 1 together with the check above proves that the
    // wanted action is the single one chosen.
    int chosen = exitActions.uninstallChosen + exitActions.openWebSite + exitActions.openSupportMail +
                 exitActions.openInfoMail;
    EXPECT_EQ(chosen, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Exits,
    ::testing::Values(ExitCase{"Uninstall", {uninstallButton}, &ExitActions::uninstallChosen},
                      ExitCase{"UninstallWithHelpOpen", {helpButton, uninstallButton}, &ExitActions::uninstallChosen},
                      ExitCase{"WebSite", {aboutButton, siteLink}, &ExitActions::openWebSite},
                      ExitCase{"InfoMail", {aboutButton, mailLink}, &ExitActions::openInfoMail},
                      ExitCase{"SupportMail", {helpButton, supportLink}, &ExitActions::openSupportMail}),
    [](const auto& info) { return std::string(info.param.name); });

// The same three points that start an exit action in the table above. Without their panel a press
// there must do nothing, although the pointer still highlights them.
TEST_F(MenuTest, LinksDoNothingWhileTheirPanelIsClosed) {
    start();
    open();
    for (POINT p : {siteLink, mailLink, supportLink}) press(p.x, p.y);
    EXPECT_FALSE(closeRequested());
}

// Presses on an exit button and a panel button and a drag over the volume track: each would have a
// visible effect if the menu were shown. Offset 0 would store a volume of 0, so the unchanged 8000
// shows that the drag was dropped.
TEST_F(MenuTest, WhileHiddenPointerEventsDoNothing) {
    start();
    press(uninstallButton.x, uninstallButton.y);
    press(helpButton.x, helpButton.y);
    moveTo(421, 485, true);
    EXPECT_FALSE(closeRequested());
    EXPECT_FALSE(view().helpOpen);
    EXPECT_EQ(view().mainHighlight, 0);
    EXPECT_EQ(sessionState.settings.soundVolume, 8000);
}

// 0 means that nothing in that group is under the pointer; other numbers name the area within the
// group.
struct HighlightCase {
    const char* name;
    POINT at;
    int main, help, about;
};

// The three groups are worked out from the position alone. No panel is opened here, yet the links
// still set the help and about highlights; whether a press on them counts is decided separately.
class Highlights : public MenuTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(Highlights, FollowThePointerWhateverPanelIsOpen) {
    const HighlightCase& c = GetParam();
    start();
    open();
    moveTo(c.at.x, c.at.y);
    EXPECT_EQ(view().mainHighlight, c.main);
    EXPECT_EQ(view().helpHighlight, c.help);
    EXPECT_EQ(view().aboutHighlight, c.about);
}

INSTANTIATE_TEST_SUITE_P(Table, Highlights,
                         ::testing::Values(HighlightCase{"HelpButton", {202, 480}, 1, 0, 0},
                                           HighlightCase{"HelpButtonRightEdgeExcluded", {248, 500}, 0, 0, 0},
                                           HighlightCase{"AboutButton", {300, 520}, 2, 0, 0},
                                           HighlightCase{"SliderArea", {450, 486}, 3, 0, 0},
                                           HighlightCase{"Uninstall", {600, 550}, 4, 0, 0},
                                           HighlightCase{"SupportLink", supportLink, 0, 1, 0},
                                           HighlightCase{"SiteLink", siteLink, 0, 0, 1},
                                           HighlightCase{"MailLink", mailLink, 0, 0, 2},
                                           HighlightCase{"AuthorsButton", authorsButton, 0, 0, 3},
                                           HighlightCase{"BaseIsNeverHit", {0, 0}, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checked right after the key that brings the menu back, with no pointer move in between, so the 1
// can come from nothing but the state kept through the fade.
TEST_F(MenuTest, HighlightsAreKeptWhileHidden) {
    start();
    open();
    moveTo(helpButton.x, helpButton.y);
    key(VK_SPACE);
    tick(fadeOutTimer, 13);
    ASSERT_FALSE(menuShown());
    key(VK_SPACE);
    EXPECT_EQ(view().mainHighlight, 1);
}

// The panel has to fade together with the menu. After 12 ticks alpha is 15 and the panel is still
// open; the thirteenth reaches 0 and closes it, so the next opening starts without panels.
TEST_F(MenuTest, TheFadeOutClosesThePanels) {
    start();
    open();
    press(aboutButton.x, aboutButton.y);
    key(VK_ESCAPE);
    tick(fadeOutTimer, 12);
    EXPECT_TRUE(view().aboutOpen);
    tick(fadeOutTimer);
    EXPECT_FALSE(view().aboutOpen);
}

// The logo timer may keep firing without the frame number moving on, even after 250 ticks.
TEST_F(MenuTest, TheLogoStaysOnItsOneFrame) {
    start();
    tick(logoTimer, 250);
    EXPECT_EQ(view().logoFrame, 0);
}

}  // namespace
