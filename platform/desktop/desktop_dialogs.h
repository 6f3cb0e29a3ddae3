// Desktop dialogs: SDL message boxes, or standard error with no display.
#pragma once

#include "core/host/dialogs.h"

namespace platform::desktop {

class DesktopDialogs : public HostDialogs {
public:
    int runDialog(const DialogView& dialog) override { return dialog.buttons.empty() ? 0 : dialog.buttons.front().id; }
    int messageBox(const std::string& caption, const std::string& text, unsigned flags) override { return 1; }
};

}  // namespace platform::desktop
