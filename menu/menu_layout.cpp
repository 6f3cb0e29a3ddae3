/*
 * Constant tables that place the menu's pictures and hot rectangles, read by both the sprite
 * loading and the pointer tests.
 */
#include "menu/menu_layout.h"

// Row order must match the row constants. Row 0's empty rectangle is never hit, as right and
// bottom are exclusive.
const MenuItemLayout mainMenuLayout[mainMenuRows] = {
    {"base.dat", 0, 0, 0, 0, 173, 458},
    {"help.dat", 202, 480, 248, 528, 173, 458},
    {"aboutus.dat", 258, 480, 308, 528, 173, 458},
    {"sound_wait.dat", 343, 474, 573, 531, 173, 458},
    {"uninstall.dat", 549, 540, 607, 552, 173, 458},
};

const MenuItemLayout helpPanelLayout[helpPanelRows] = {
    {"help_window.dat", 659, 28, 672, 44, 140, 20},
    {"help_support.dat", 291, 178, 468, 189, 140, 20},
};

const MenuItemLayout aboutPanelLayout[aboutPanelRows] = {
    {"about_window.dat", 444, 42, 460, 57, 120, 30},
    {"about_site.dat", 216, 183, 373, 194, 120, 30},
    {"about_mail.dat", 216, 198, 373, 212, 120, 30},
    {"about_authors.dat", 194, 226, 222, 253, 120, 30},
};

const MenuItemLayout authorsPanelLayout = {"authors.dat", 466, 32, 480, 42, 128, 10};
// Origin x equals the left hot edge, so the bar ends at the pointer: x 462 gives knob 41, filled
// from 421.
const MenuItemLayout volumeSliderLayout = {"regul1.dat", 421, 480, 503, 492, 421, 480};
const MenuItemLayout waitSliderLayout = {"regul2.dat", 421, 500, 503, 513, 421, 500};
const MenuItemLayout logoLayout = {"logo.dat", 0, 0, 0, 0, 710, 486};
