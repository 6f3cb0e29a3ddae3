/*
 * Runs the configure dialog modally: showConfigureDialog blocks until the procedure ends it, and
 * the procedure writes the title from the product name and version.
 */
#include "shell/configure_dialog.h"

#include <cstdio>

#include "resources/resource_ids.h"
#include "resources/product.h"
#include "shell/run_state.h"

INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            char caption[256];
            std::snprintf(caption, sizeof(caption), "\"%s\" Screensaver v%s", product::name, product::version);
            SetWindowTextA(dialog, caption);
            return TRUE;
        }
        case WM_COMMAND:
            // Escape arrives as IDCANCEL and is left unhandled here, so it does not end the
            // dialog; Enter presses the default button, Close.
            if (LOWORD(wParam) != resourceIds::closeButton) return FALSE;
            EndDialog(dialog, resourceIds::closeButton);
            return TRUE;
        default:
            return FALSE;
    }
}

void showConfigureDialog() {
    DialogBoxParamA(runState.instance, MAKEINTRESOURCEA(resourceIds::configureDialog), nullptr,
                    ConfigureDialogProc, 0);
}
