// The mouse input thread: steps from the DirectInput mouse move the cursor
// only while the device is acquired, the primary button follows the
// system's swap setting, the wheel is ignored, a lost input is taken back,
// and the thread starts and stops cleanly while steps keep arriving.
#include <atomic>
#include <thread>

#include "cursor/cursor_fixture.h"
#include "graphics/display.h"
#include "graphics/software_cursor.h"
#include "shell/session_state.h"

namespace {

// Checks how simulated mouse input changes the shared softwareCursor state. Every test begins with
// startAll(), feeds input through feed(), and mostly waits on settle() before reading the position
// or the held flag, since another thread does the handling. setCursorActive() decides whether
// input counts. The last test does without settle() and lets the feeding race against stopping and
// starting.
class MouseInputTest : public CursorTest {
protected:
    void SetUp() override { ASSERT_TRUE(startAll()); }

    void step(int dx, int dy) {
        feed().step(dx, dy);
        ASSERT_TRUE(feed().settle());
    }
    void button(int index, bool down) {
        feed().button(index, down);
        ASSERT_TRUE(feed().settle());
    }
};

TEST_F(MouseInputTest, StepsMoveTheCursorOnlyWhileActive) {
    step(30, 0);
    // The cursor starts at (400, 300), and the step fed while inactive leaves it there. Once
    // active, (30, -20) takes it to (430, 280).
    EXPECT_EQ(softwareCursor.x, 400);
    setCursorActive(true);
    step(30, -20);
    EXPECT_EQ(softwareCursor.x, 430);
    EXPECT_EQ(softwareCursor.y, 280);
    setCursorActive(false);
    step(30, 0);
    EXPECT_EQ(softwareCursor.x, 430);
    // The position is kept while inactive.
    setCursorActive(true);
    // The step made while inactive is not made up for later: 430 - 1 gives 429, not 459.
    step(-1, 0);
    EXPECT_EQ(softwareCursor.x, 429);
}

TEST_F(MouseInputTest, TheWheelMovesNothing) {
    setCursorActive(true);
    feed().wheel(120);
    ASSERT_TRUE(feed().settle());
    EXPECT_EQ(softwareCursor.x, 400);
    EXPECT_EQ(softwareCursor.y, 300);
}

// heldBefore is chosen so that a flag that was cleared can be told from one that was left alone.
struct ButtonCase {
    const char* name;
    bool swapped;
    int index;
    bool down;
    bool heldBefore;
    bool heldAfter;
};

class PrimaryButton : public MouseInputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PrimaryButton, SetsHeldOnlyForAPressOfThePrimaryButton) {
    const ButtonCase& c = GetParam();
    sessionState.buttonsSwapped = c.swapped;
    setCursorActive(true);
    // Stored after setCursorActive(true), because activating clears the flag and would wipe out
    // the starting value.
    softwareCursor.buttonHeld.store(c.heldBefore);
    button(c.index, c.down);
    EXPECT_EQ(softwareCursor.buttonHeld.load(), c.heldAfter);
}

// Pressing the non-primary button clears the flag, while the middle button leaves it as it was.
// With the buttons swapped, index 1 is primary and index 0 is not. The names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PrimaryButton,
    ::testing::Values(ButtonCase{"LeftPressed", false, 0, true, false, true},
                      ButtonCase{"LeftReleased", false, 0, false, true, false},
                      ButtonCase{"RightPressedClearsHeld", false, 1, true, true, false},
                      ButtonCase{"SwappedLeftPressedIsNotPrimary", true, 0, true, true, false},
                      ButtonCase{"SwappedRightPressed", true, 1, true, false, true},
                      ButtonCase{"MiddleIsIgnored", false, 2, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseInputTest, OpeningClearsHeldEvenWithTheButtonDown) {
    setCursorActive(true);
    button(0, true);
    ASSERT_TRUE(softwareCursor.buttonHeld.load());
    setCursorActive(false);
    // No release was fed in between, so it is the reactivation that clears the flag.
    setCursorActive(true);
    EXPECT_FALSE(softwareCursor.buttonHeld.load());
}

TEST_F(MouseInputTest, ALostInputIsAcquiredAgain) {
    setCursorActive(true);
    feed().lose();
    // Settling first lets the loss be dealt with before the next step, which then counts in full:
    // 400 + 12 = 412.
    ASSERT_TRUE(feed().settle());
    step(12, 0);
    EXPECT_EQ(softwareCursor.x, 412);
}

TEST_F(MouseInputTest, StartsAndStopsAHundredTimesWhileStepsArrive) {
    std::atomic<bool> feeding{true};
    std::thread mouse([&] {
        // Runs unpaced and never settles, so input can arrive at any point of a stop or start. The
        // steps alternate between -3 and 3, and every third button event is a press.
        for (int i = 0; feeding.load(); ++i) {
            feed().step(i % 2 ? 3 : -3, 0);
            feed().button(0, i % 3 == 0);
        }
    });
    for (int round = 0; round < 100; ++round) {
        setCursorActive(true);
        std::this_thread::yield();
        stopCursor();
        // After a stop both pointers must be null before the next start fills them again.
        ASSERT_EQ(softwareCursor.mouse, nullptr);
        ASSERT_EQ(softwareCursor.inputThread, nullptr);
        ASSERT_EQ(startCursor(GetModuleHandleA(nullptr), window, 131, &softwareCursor.width, &softwareCursor.height),
                  S_OK);
    }
    feeding.store(false);
    // The thread uses feeding by reference, so it has to be joined before the test returns.
    mouse.join();
    // The final position depends on timing, so only its range is checked.
    EXPECT_GE(softwareCursor.x, 0);
    EXPECT_LE(softwareCursor.x, 783);
}

}  // namespace
