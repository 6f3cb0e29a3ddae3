// Common controls: the list view's colour messages.
//
// A list view (class "SysListView32") keeps a background colour and a text
// background colour. LVM_SET* take the COLORREF in lParam and answer TRUE;
// LVM_GET* answer the colour. Both start as the window colour, white.
#pragma once

#include "win/types.h"

#define WC_LISTVIEWA "SysListView32"

#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
