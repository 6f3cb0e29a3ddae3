// The configure dialog: it only says where the settings are.
#pragma once

#include <windows.h>

INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the dialog modally, without owner, until its Close button ends it.
void showConfigureDialog();
