// The demo's menu pictures as the saver loads them, against the layout
// table: every picture of the bar and of the panels has its visible body
// centred over the bar's, and every hot rectangle lies on the visible body
// of its picture, so that no part of it reacts over a see-through part.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "menu/menu_assets.h"
#include "menu/menu_fixture.h"

namespace {

// A pixel is part of the body where it is at least half covered; the shadow
// rims and soft edges are not.
constexpr uint32_t bodyAlpha = 128;

bool onBody(const Image* image, LONG x, LONG y) {
    if (x < 0 || y < 0 || uint32_t(x) >= image->width || uint32_t(y) >= image->height) return false;
    return (image->pixels[size_t(y) * image->width + uint32_t(x)] & 0xFF) >= bodyAlpha;
}

// The centre, in design units, of the columns that hold any body pixel.
double bodyCentre(const Sprite* sprite) {
    const Image* image = sprite->image;
    LONG left = LONG(image->width), right = 0;
    for (LONG y = 0; y < LONG(image->height); ++y)
        for (LONG x = 0; x < LONG(image->width); ++x)
            if (onBody(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    return sprite->origin.x + (left + right) / 2.0;
}

struct Named {
    std::string name;
    const Sprite* sprite;
};

std::vector<Named> barAndPanels() {
    std::vector<Named> pictures;
    for (int row = 0; row < mainMenuRows; ++row)
        pictures.push_back({mainMenuLayout[row].fileName, menuAssets.mainMenu[row]});
    for (int row = 0; row < helpPanelRows; ++row)
        pictures.push_back({helpPanelLayout[row].fileName, menuAssets.helpPanel[row]});
    for (int row = 0; row < aboutPanelRows; ++row)
        pictures.push_back({aboutPanelLayout[row].fileName, menuAssets.aboutPanel[row]});
    pictures.push_back({authorsPanelLayout.fileName, menuAssets.authorsPanel});
    return pictures;
}

// The first point of the hot rectangle that is not on the body of the
// picture drawn at `under`'s origin, as "x,y"; empty when there is none.
std::string firstPointOffTheBody(const RECT& hot, const Sprite* under) {
    for (LONG y = hot.top; y < hot.bottom; ++y)
        for (LONG x = hot.left; x < hot.right; ++x)
            if (!onBody(under->image, x - under->origin.x, y - under->origin.y))
                return std::to_string(x) + "," + std::to_string(y);
    return {};
}

class MenuPictures : public MenuTest {
protected:
    void SetUp() override { ASSERT_TRUE(loadPictures()); }
};

TEST_F(MenuPictures, EveryPanelIsCentredOverTheBar) {
    const double bar = bodyCentre(menuAssets.mainMenu[mainBase]);
    for (const Named& picture : barAndPanels()) EXPECT_NEAR(bodyCentre(picture.sprite), bar, 1.0) << picture.name;
}

TEST_F(MenuPictures, EveryHotRectangleLiesOnTheBodyOfItsPicture) {
    struct Case {
        std::string name;
        const Sprite* hot;
        const Sprite* under;  // the picture the hot rectangle reacts over
    };
    std::vector<Case> cases;
    for (const Named& picture : barAndPanels())
        if (picture.sprite->hotRect.right > picture.sprite->hotRect.left) cases.push_back({picture.name, picture.sprite, picture.sprite});
    // A slider fill is drawn only up to its knob: its hot rectangle lies on the bar's track.
    cases.push_back({"regul1.dat", menuAssets.volumeSlider, menuAssets.mainMenu[mainBase]});
    cases.push_back({"regul2.dat", menuAssets.waitSlider, menuAssets.mainMenu[mainBase]});
    for (const Case& c : cases)
        EXPECT_EQ(firstPointOffTheBody(c.hot->hotRect, c.under), "") << c.name << ": a hot point off its picture's body";
}

}  // namespace
