// Answers as a menu that never opens and chooses no link or uninstall. The controller joins here.
#include "menu/menu_controller.h"

ExitActions exitActions;

bool menuShown() { return false; }

void onKeyDown(WPARAM) {}

void onTimer(UINT_PTR) {}

void startMenu(HWND saverWindow) { SetTimer(saverWindow, logoTimer, logoTimerPeriod, nullptr); }

void drawMenuPictures(FrameBuffer*) {}

void drawMenuText(HDC) {}
