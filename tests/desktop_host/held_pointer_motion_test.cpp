// What SDL's relative mode reports while the desktop host holds the
// pointer, made into DirectInput steps: a mouse's steps unchanged, absolute
// motion as the change of the real pointer's position. Mode 800x600, as the
// SDL renderer's logical size; the X screen 1024x768 (1.28 pixels a unit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/sdl/held_pointer_motion.h"

namespace {

using platform::desktop::HeldPointerMotion;
using platform::desktop::ModePosition;
using platform::desktop::MotionStep;

// Feeds reported motion through HeldPointerMotion and compares the steps that come out. A hold
// starts with begin, which takes the pointer's position and the mode's size; add then collects the
// motions of one pump, and settle turns them into steps using where the pointer is now. The object
// keeps the position between pumps, so the pumps of a case depend on their order.
struct Step {
    int dx, dy;
    bool operator==(const Step&) const = default;
};

// One pump: the steps SDL reported, where the real pointer is afterwards,
// and what DirectInput hears.
struct Pump {
    // In the order SDL reported them; what is heard may be shorter, as several absolute motions
    // merge into one step or none.
    std::vector<Step> reported;
    // In mode units with fractions: X pixel 600 is 600 / 1.28 = 468.75.
    ModePosition pointer;
    std::vector<Step> heard;
};

struct MotionCase {
    const char* what;
    ModePosition atHold;  // the real pointer when the hold began
    std::vector<Pump> pumps;
};

// Spells the steps out for failure messages; an empty list gives empty text.
std::string shown(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& s : steps) text += "(" + std::to_string(s.dx) + ", " + std::to_string(s.dy) + ") ";
    return text;
}

const ModePosition centre{400, 300};

// The expected absolute steps fit rounding both positions before subtracting: 412.5 to 500 gives
// 500 - 413 = 87, where rounding the difference of 87.5 would give 88. This keeps small moves from
// drifting: 400.6, 401.2 and 401.6 round to 401, 401 and 402, so the steps from 400 are 1, none
// and 1, adding up to the 2 units travelled.
const MotionCase motionCases[] = {
    {"a mouse step passes unchanged, however far the accelerated pointer went",
     centre, {{{{10, 0}}, {420, 300}, {{10, 0}}}}},
    {"a mouse's steps in one pump pass one by one, in order",
     centre, {{{{3, 1}, {4, 2}, {-1, 0}}, {407, 304}, {{3, 1}, {4, 2}, {-1, 0}}}}},
    {"a mouse step against the edge the pointer is held at still passes",
     {799, 300}, {{{{5, 0}}, {799, 300}, {{5, 0}}}}},
    {"a mouse step smaller than the pointer's own movement passes",
     centre, {{{{0, 2}}, {400, 300.2}, {{0, 2}}}}},
    {"XTest motion to (600, 384), reported as that step, moves by the pointer's change",
     centre, {{{{468, 300}}, {468.75, 300}, {{69, 0}}}}},
    {"XTest motion to the help button, from the centre where the run started",
     centre, {{{{225, 504}}, {225, 503.9}, {{-175, 204}}}}},
    {"a stream of XTest motion in one pump makes one step",
     centre, {{{{420, 310}, {440, 305}, {468, 300}}, {468.75, 300}, {{69, 0}}}}},
    {"XTest motion to where the pointer is already makes no step",
     centre, {{{{400, 300}}, {400, 300}, {}}}},
    {"an absolute axis reported as previous less current goes the right way",
     centre, {{{{-250, 0}}, {410, 300}, {{10, 0}}}, {{{0, 125}}, {410, 295}, {{0, -5}}}}},
    {"an absolute axis's first motion, minus its whole position, moves by the pointer's change",
     centre, {{{{-12800, -9600}}, {390, 290}, {{-10, -10}}}}},
    {"absolute motion counts from where the pointer was after the last pump",
     centre, {{{{10, 0}}, {412.5, 300}, {{10, 0}}}, {{{500, 300}}, {500, 300}, {{87, 0}}}}},
    {"steps of absolute motion add up to the pointer's way, fractions and all",
     centre,
     {{{{401, 300}}, {400.6, 300}, {{1, 0}}},
      {{{401, 300}}, {401.2, 300}, {}},
      {{{402, 300}}, {401.6, 300}, {{1, 0}}}}},
};

TEST(HeldPointerMotion, StepsPassAndAbsoluteMotionBecomesThePointersChange) {
    for (const MotionCase& c : motionCases) {
        HeldPointerMotion motion;
        // Begun once per case and not per pump, so that a later pump is measured from where the
        // one before it ended.
        motion.begin(c.atHold, 800, 600);
        int round = 0;
        for (const Pump& pump : c.pumps) {
            for (const Step& s : pump.reported) motion.add(s.dx, s.dy, 0);
            // Checked before settle, which uses up the collected motion; a motion that will yield
            // no step still counts as pending.
            EXPECT_EQ(motion.pending(), !pump.reported.empty()) << c.what;
            std::vector<Step> heard;
            // Copied into plain steps without their times, which have a test of their own.
            for (const MotionStep& s : motion.settle(pump.pointer)) heard.push_back({s.dx, s.dy});
            EXPECT_EQ(heard, pump.heard) << c.what << ", pump " << round << ": heard " << shown(heard);
            EXPECT_FALSE(motion.pending()) << c.what;
            ++round;
        }
    }
}

// Mouse steps keep their own times, 100 and 104. The two absolute motions merge into one step,
// from 410 to 468.75, which takes the time of the later, 124.
TEST(HeldPointerMotion, StepsKeepTheTimeOfTheMotionTheyCameFrom) {
    HeldPointerMotion motion;
    motion.begin(centre, 800, 600);
    motion.add(2, 0, 100);
    motion.add(3, 0, 104);
    const std::vector<MotionStep>& relative = motion.settle({410, 300});
    ASSERT_EQ(relative.size(), 2u);
    EXPECT_EQ(relative[0].sdlTicks, 100u);
    EXPECT_EQ(relative[1].sdlTicks, 104u);
    motion.add(420, 310, 120);
    motion.add(468, 300, 124);
    const std::vector<MotionStep>& absolute = motion.settle({468.75, 300});
    ASSERT_EQ(absolute.size(), 1u);
    EXPECT_EQ(absolute[0].sdlTicks, 124u) << "the last motion's";
}

// The first hold is left with a motion never settled, which the second begin must drop along with
// the old position.
TEST(HeldPointerMotion, ANewHoldForgetsWhatTheLastOneLeft) {
    HeldPointerMotion motion;
    motion.begin(centre, 800, 600);
    motion.add(5, 5, 0);
    motion.begin({100, 100}, 800, 600);
    EXPECT_FALSE(motion.pending());
    motion.add(150, 120, 0);  // XTest motion to (150, 120)
    const std::vector<MotionStep>& steps = motion.settle({150, 120});
    ASSERT_EQ(steps.size(), 1u);
    // Measured from the new hold at (100, 100): 150 - 100 = 50 and 120 - 100 = 20. From the old
    // centre it would have been -250 and -180.
    EXPECT_EQ(steps[0].dx, 50);
    EXPECT_EQ(steps[0].dy, 20);
}

}  // namespace
