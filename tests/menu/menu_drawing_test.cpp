// What one frame of the menu draws: the pictures in their order over the
// frame, each at the fade's alpha, and the logo always.
#include <cstring>
#include <memory>

#include "graphics/blend.h"
#include "graphics/frame_buffer.h"
#include "menu/menu_assets.h"
#include "menu/menu_fixture.h"

namespace {

// Compares the frame that drawMenuPictures paints with one built by hand from the same loaded
// pictures. Both buffers start from initFrameBuffer; a test brings the menu to a state with start,
// key, tick and the pointer calls, then repeats the expected drawing through the blend helpers.
// The match is byte for byte, so place, alpha, cut width and order must all agree.
class MenuDrawing : public MenuTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadPictures());
        drawn = std::make_unique<FrameBuffer>();
        expected = std::make_unique<FrameBuffer>();
        initFrameBuffer(drawn.get());
        initFrameBuffer(expected.get());
    }
    // The sizeof covers the whole frame only while pixels is an array member; with a pointer it
    // would compare just a few bytes.
    bool same() const { return std::memcmp(drawn->pixels, expected->pixels, sizeof(drawn->pixels)) == 0; }
    static void blendSprite(const Sprite* sprite, FrameBuffer* frame, BYTE alpha) {
        blendImage(sprite->image, frame, alpha, sprite->origin.x, sprite->origin.y);
    }
    // Only the left knob columns are blended, at full height. The knob must not be negative, since
    // the cast would turn it into a huge width.
    static void blendSlider(const Sprite* sprite, LONG knob, FrameBuffer* frame, BYTE alpha) {
        blendImagePart(sprite->image, frame, alpha, sprite->origin.x, sprite->origin.y, static_cast<uint32_t>(knob),
                       sprite->image->height);
    }
    static void blendLogo(FrameBuffer* frame) {
        blendImage(menuAssets.logo->frames[0], frame, 255, menuAssets.logo->origin.x, menuAssets.logo->origin.y);
    }

    std::unique_ptr<FrameBuffer> drawn, expected;
};

TEST_F(MenuDrawing, HiddenDrawsOnlyTheLogo) {
    start();
    drawMenuPictures(drawn.get());
    blendLogo(expected.get());
    EXPECT_TRUE(same());
}

TEST_F(MenuDrawing, ShownDrawsTheBarThenTheSlidersThenThePanelThenTheLogo) {
    start(5000, 15);
    key(VK_SPACE);
    tick(fadeInTimer, 7);  // alpha 140
    press(270, 490);       // the about panel
    moveTo(220, 185);      // its web site link highlighted
    drawMenuPictures(drawn.get());
    const MenuView view = currentMenuView();
    // The blends below use 140 as a literal, so a fade at another step stops the test here.
    ASSERT_EQ(view.alpha, 140);
    ASSERT_TRUE(view.aboutOpen);
    blendSprite(menuAssets.mainMenu[0], expected.get(), 140);
    blendSlider(menuAssets.volumeSlider, 41, expected.get(), 140);
    blendSlider(menuAssets.waitSlider, 42, expected.get(), 140);
    blendSprite(menuAssets.aboutPanel[1], expected.get(), 140);
    blendLogo(expected.get());
    EXPECT_TRUE(same());
    // The order shows: the sliders lie on the bar.
    initFrameBuffer(expected.get());
    // With the bar blended after the sliders the result must differ, which proves that the match
    // above depends on the order.
    blendSlider(menuAssets.volumeSlider, 41, expected.get(), 140);
    blendSlider(menuAssets.waitSlider, 42, expected.get(), 140);
    blendSprite(menuAssets.mainMenu[0], expected.get(), 140);
    blendSprite(menuAssets.aboutPanel[1], expected.get(), 140);
    blendLogo(expected.get());
    EXPECT_FALSE(same());
}

TEST_F(MenuDrawing, AKnobBeyondTheTrackDrawsTheWholeSliderAndNoMore) {
    start(8000, 45);  // knob 127 on an 82-pixel picture
    key(VK_SPACE);
    tick(fadeInTimer, 13);
    drawMenuPictures(drawn.get());
    blendSprite(menuAssets.mainMenu[0], expected.get(), 255);
    // Volume 8000 of 10000 on 82 pixels is 65.6, and the fill is 65 columns.
    blendSlider(menuAssets.volumeSlider, 65, expected.get(), 255);
    blendSlider(menuAssets.waitSlider, 82, expected.get(), 255);
    blendLogo(expected.get());
    EXPECT_TRUE(same());
}

}  // namespace
