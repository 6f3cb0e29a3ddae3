// The two prompts shown instead of playing when DirectX 7 or the video
// decompressor is missing. Download opens the page, Exit does not; either
// way the session then ends without an error.
#pragma once

#include <windows.h>

INT_PTR CALLBACK DirectXPromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CodecPromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void showDirectXPrompt();
void showCodecPrompt();
