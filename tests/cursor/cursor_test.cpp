// The software cursor on the saver's display: its picture, its clamped
// moves, the redraw on the visible surface and the save-under that the next
// move restores.
#include <set>
#include <vector>

#include "cursor/cursor_fixture.h"
#include "graphics/display.h"
#include "graphics/software_cursor.h"

namespace {

// cursorPixel returns raw values without masking, so these match only while the unused top byte of
// the cursor surface is zero.
constexpr uint32_t grey = 0x808080, white = 0xFFFFFF, shade = 0xC0C080;

class SoftwareCursorTest : public CursorTest {
protected:
    // A failed assertion here makes googletest skip the test body, so no test runs on a
    // half-started cursor.
    void SetUp() override { ASSERT_TRUE(startAll()); }

    // One frame as the frame loop makes it: the background in the back
    // buffer, the cursor drawn into it and the flip, under screenLock.
    void presentFrame() {
        // The background goes in before the cursor, because drawCursor copies what lies beneath it
        // into saveUnder.
        fill(display.backBuffer, backgroundPattern);
        // Drawing and flipping share one hold of the lock. Code that takes the same lock cannot
        // come between them and find a saveUnder that belongs to a frame not yet visible.
        EnterCriticalSection(&screenLock);
        drawCursor(display.backBuffer, softwareCursor.x, softwareCursor.y, softwareCursor.width, softwareCursor.height);
        display.primary->Flip(nullptr, 0);
        LeaveCriticalSection(&screenLock);
    }

    // The visible picture as the sim display has it now.
    uint32_t visible(int x, int y) {
        // The sim's own lock guards the visible picture. The mask drops the unused top byte, so
        // values compared with the result must keep that byte zero.
        std::lock_guard<std::mutex> guard(sim.display.lock);
        return sim.display.visible.raw(x, y) & 0xFFFFFF;
    }

    uint32_t cursorPixel(int x, int y) { return pixel(softwareCursor.cursorSurface, x, y); }

    // The screen shows the background everywhere around the cursor and the
    // picture where it is, keyed on black.
    void expectScreenShowsCursorOnly(int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const int cx = x - softwareCursor.x, cy = y - softwareCursor.y;
                // The range checks come first, so cursorPixel is not asked for a pixel outside the
                // 16x16 picture. With the cursor at x = 100, column 99 gives cx = -1 and the
                // background is expected.
                const bool onCursor = cx >= 0 && cy >= 0 && cx < 16 && cy < 16 && cursorPixel(cx, cy) != 0;
                const uint32_t expected = onCursor ? cursorPixel(cx, cy) : backgroundPattern(x, y);
                // The assertion leaves this helper at the first wrong pixel, which avoids a flood
                // of messages, but the calling test carries on after it.
                ASSERT_EQ(visible(x, y), expected) << "at " << x << ", " << y;
            }
    }

    // Valid only when the frame under the cursor came from backgroundPattern and saveUnder was
    // last filled at the cursor's present position.
    void expectSaveUnderMatchesBackground() {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(pixel(softwareCursor.saveUnder, x, y),
                          backgroundPattern(softwareCursor.x + x, softwareCursor.y + y))
                    << "at " << x << ", " << y;
    }
};

TEST_F(SoftwareCursorTest, PictureIsTheGreyOutlinedArrowOnTransparentBlack) {
    EXPECT_EQ(softwareCursor.width, 16);
    EXPECT_EQ(softwareCursor.height, 16);
    EXPECT_EQ(cursorPixel(0, 0), grey);  // the tip
    EXPECT_EQ(cursorPixel(15, 0), 0u);
    EXPECT_EQ(cursorPixel(15, 15), 0u);
    std::set<uint32_t> colours;
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            colours.insert(cursorPixel(x, y));
            opaque += cursorPixel(x, y) != 0;
        }
    // Comparing whole sets works both ways: a stray colour fails, and so does one of the four that
    // is missing.
    EXPECT_EQ(colours, (std::set<uint32_t>{0, grey, white, shade}));
    EXPECT_GT(opaque, 40);
    DDCOLORKEY key{};
    ASSERT_EQ(softwareCursor.cursorSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // Equal low and high values narrow the transparent range to black alone, which is what
    // expectScreenShowsCursorOnly assumes.
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
    EXPECT_EQ(key.dwColorSpaceHighValue, 0u);
}

struct ClampCase {
    const char* name;
    LONG x, y, dx, dy;
    LONG wantX, wantY;
};

class CursorClamp : public SoftwareCursorTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(CursorClamp, KeepsTheWholePictureOnTheScreen) {
    const ClampCase& c = GetParam();
    // The start is written straight into the state without drawing. moveCursor must take it as the
    // old position, which the checks on previousX and previousY confirm.
    softwareCursor.x = c.x;
    softwareCursor.y = c.y;
    moveCursor(false, c.dx, c.dy);
    EXPECT_EQ(softwareCursor.x, c.wantX);
    EXPECT_EQ(softwareCursor.y, c.wantY);
    EXPECT_EQ(softwareCursor.previousX, c.x);
    EXPECT_EQ(softwareCursor.previousY, c.y);
}

// From 700 a step of 84 reaches 784 and is pulled back to 783, where the 16 columns end at 798.
// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Edges, CursorClamp,
                         ::testing::Values(ClampCase{"LeftStopsAtZero", 20, 300, -50, 0, 0, 300},
                                           ClampCase{"RightStopsAt783", 700, 300, 100, 0, 783, 300},
                                           ClampCase{"RightAt784Becomes783", 700, 300, 84, 0, 783, 300},
                                           ClampCase{"TopStopsAtZero", 400, 20, 0, -50, 400, 0},
                                           ClampCase{"BottomStopsAt583", 400, 500, 0, 200, 400, 583},
                                           ClampCase{"InsideMovesFreely", 400, 300, -7, 0, 393, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftwareCursorTest, PushingAgainstAnEdgeDrawsNothing) {
    softwareCursor.x = 0;
    const uint64_t before = sim.display.drawnCount;
    // The step to -5 is clamped back to 0, so the position has not changed and the draw count must
    // stay as it was.
    moveCursor(false, -5, 0);
    EXPECT_EQ(softwareCursor.x, 0);
    EXPECT_EQ(sim.display.drawnCount, before);
}

TEST_F(SoftwareCursorTest, FirstMoveNeitherErasesNorSaves) {
    presentFrame();
    // The marker is laid after presentFrame, since drawCursor fills saveUnder itself and would
    // wipe it out.
    fill(softwareCursor.saveUnder, [](int, int) { return 0x123456u; });
    moveCursor(false, 40, 0);
    EXPECT_EQ(pixel(softwareCursor.saveUnder, 3, 3), 0x123456u);
    EXPECT_FALSE(softwareCursor.firstDraw);
}

struct MoveCase {
    const char* name;
    LONG dx, dy;
    uint64_t blitsOnScreen;  // one through the work surface, two for erase and draw
};

class CursorMove : public SoftwareCursorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMove, RestoresTheOldPlaceAndDrawsAtTheNew) {
    const MoveCase& c = GetParam();
    moveCursor(false, 1, 0);  // the first move, which saves nothing
    presentFrame();
    const LONG oldX = softwareCursor.x, oldY = softwareCursor.y;
    // Counted after presentFrame, so that its drawing does not enter the difference.
    const uint64_t before = sim.display.drawnCount;
    moveCursor(false, c.dx, c.dy);
    EXPECT_EQ(sim.display.drawnCount - before, c.blitsOnScreen);
    // The area spans both the old and the new place with a margin of two pixels; 18 is the
    // picture's 16 plus 2. A move from x = 100 to 110 checks columns 98 to 127, so remains of the
    // old picture show up.
    expectScreenShowsCursorOnly(std::min(oldX, softwareCursor.x) - 2, std::min(oldY, softwareCursor.y) - 2,
                                std::max(oldX, softwareCursor.x) + 18, std::max(oldY, softwareCursor.y) + 18);
    expectSaveUnderMatchesBackground();
}

// Two 16 pixel pictures still overlap after a step of 15 and merely touch after 16, so the change
// from one blit to two lies exactly there.
INSTANTIATE_TEST_SUITE_P(Steps, CursorMove,
                         ::testing::Values(MoveCase{"TenRightOverlaps", 10, 0, 1}, MoveCase{"TenDownOverlaps", 0, 10, 1},
                                           MoveCase{"FifteenLeftOverlaps", -15, 0, 1},
                                           MoveCase{"SixteenRightIsSeparate", 16, 0, 2},
                                           MoveCase{"FortyUpIsSeparate", 0, -40, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftwareCursorTest, SaveUnderFollowsTheVisibleFrameThroughMovesAndFlips) {
    moveCursor(false, 1, 0);
    // Short steps that overlap the old place are mixed with long ones that leave it. The step
    // counter runs on between rounds: the first uses entries 0 to 3, the second 4, 5, 6 and 0, the
    // third 1 to 4.
    const LONG steps[][2] = {{5, 0}, {0, 12}, {30, 0}, {0, -3}, {-17, 0}, {0, 40}, {2, 0}};
    int step = 0;
    for (int round = 0; round < 3; ++round) {
        presentFrame();
        for (int i = 0; i < 4; ++i, ++step) {
            const LONG* s = steps[step % 7];
            moveCursor(false, s[0], s[1]);
        }
        expectSaveUnderMatchesBackground();
        // The margin of 40 equals the longest step, so the place left by the last move lies inside
        // the checked area.
        expectScreenShowsCursorOnly(softwareCursor.x - 40, softwareCursor.y - 40, softwareCursor.x + 40,
                                    softwareCursor.y + 40);
    }
}

TEST_F(SoftwareCursorTest, DrawCursorSavesTheFrameThenDrawsKeyed) {
    fill(display.backBuffer, backgroundPattern);
    // The position is passed in and need not be the cursor's own, so the loop below uses 100 and
    // 200 rather than the helpers, which read softwareCursor.
    EXPECT_TRUE(drawCursor(display.backBuffer, 100, 200, 16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(pixel(softwareCursor.saveUnder, x, y), backgroundPattern(100 + x, 200 + y));
            const uint32_t expected = cursorPixel(x, y) ? cursorPixel(x, y) : backgroundPattern(100 + x, 200 + y);
            ASSERT_EQ(pixel(display.backBuffer, 100 + x, 200 + y), expected);
        }
}

}  // namespace
