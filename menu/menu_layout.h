// The menu layout table: which picture goes where and which area of the
// screen reacts to the pointer, in design units, grouped as the menu draws
// them (one picture of a group at a time, chosen by its highlight).
#pragma once

#include <windows.h>

#include "graphics/sprite.h"

using MenuItemLayout = SpriteLayout;

constexpr int mainMenuRows = 5;
constexpr int helpPanelRows = 2;
constexpr int aboutPanelRows = 4;

// Rows of the main menu group.
constexpr int mainBase = 0;
constexpr int mainHelpButton = 1;
constexpr int mainAboutButton = 2;
constexpr int mainSliderArea = 3;
constexpr int mainUninstallButton = 4;
// Rows of the help panel group.
constexpr int helpCloseBox = 0;
constexpr int helpSupportLink = 1;
// Rows of the about panel group.
constexpr int aboutCloseBox = 0;
constexpr int aboutSiteLink = 1;
constexpr int aboutMailLink = 2;
constexpr int aboutAuthorsButton = 3;

extern const MenuItemLayout mainMenuLayout[mainMenuRows];
extern const MenuItemLayout helpPanelLayout[helpPanelRows];
extern const MenuItemLayout aboutPanelLayout[aboutPanelRows];
extern const MenuItemLayout authorsPanelLayout;
extern const MenuItemLayout volumeSliderLayout;
extern const MenuItemLayout waitSliderLayout;
// Only its hot rectangle and origin are used: the frames are named from logoFramePrefix.
extern const MenuItemLayout logoLayout;
constexpr char logoFramePrefix[] = "l_000";

// The wait-time number: its rectangle's top-left corner, size and colour.
constexpr LONG waitTextX = 512;
constexpr LONG waitTextY = 495;
constexpr LONG waitTextWidth = 17;
constexpr LONG waitTextHeight = 16;
constexpr COLORREF waitTextColour = 0xB6FFFE;
