/*
 * Shows either download prompt modally and answers its two buttons. Each dialog procedure passes
 * its messages to one shared handler and adds its own page address, since the system's callback
 * signature has no place for it.
 */
#include "shell/download_prompts.h"

#include "resources/resource_ids.h"
#include "shell/links.h"
#include "shell/run_state.h"

namespace {

// The procedure both prompts share; they differ only in the page.
INT_PTR promptMessage(HWND dialog, UINT message, WPARAM wParam, const char* downloadPage) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case resourceIds::downloadButton:
                    // The result is not looked at, so the prompt ends even when the page could not
                    // be opened.
                    openLink(downloadPage);
                    EndDialog(dialog, resourceIds::downloadButton);
                    return TRUE;
                case resourceIds::exitButton:
                    EndDialog(dialog, resourceIds::exitButton);
                    return TRUE;
                // Other ids, such as the IDCANCEL that Escape sends, leave the prompt open.
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

void showPrompt(int resourceId, DLGPROC procedure) {
    // Blocks until EndDialog. The button id it returns is dropped, so callers cannot tell Download
    // from Exit.
    DialogBoxParamA(runState.instance, MAKEINTRESOURCEA(resourceId), nullptr, procedure, 0);
}

}  // namespace

INT_PTR CALLBACK DirectXPromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return promptMessage(dialog, message, wParam, links::directXDownload);
}

INT_PTR CALLBACK CodecPromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return promptMessage(dialog, message, wParam, links::codecDownload);
}

void showDirectXPrompt() { showPrompt(resourceIds::directXPrompt, DirectXPromptProc); }

void showCodecPrompt() { showPrompt(resourceIds::codecPrompt, CodecPromptProc); }
