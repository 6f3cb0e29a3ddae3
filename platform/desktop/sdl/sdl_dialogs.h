// Desktop dialogs: SDL message boxes, or standard error with no display.
//
// A dialog shows its caption, its static texts one per line, and its
// buttons ("&" markers removed); Enter presses the default button, Escape
// (or closing the box) the cancel-like one. Without a display a user can
// see (none, or only SDL's offscreen or dummy driver), when SDL cannot show
// the box, or with MIREVAL_DIALOGS=stderr (for unattended runs), the texts
// go to standard error and the cancel-like button is the answer: for
// dialogs the one with the highest id among those labelled Exit or Close,
// else the default one; for message boxes Cancel, No or Abort, else OK.
#pragma once

#include "core/host/dialogs.h"

namespace platform::desktop {

class DesktopDialogs : public HostDialogs {
public:
    int runDialog(const DialogView& dialog) override;
    int messageBox(const std::string& caption, const std::string& text, unsigned flags) override;
};

// The answers a user who cannot be asked gives.
int cancelLikeButton(const DialogView& dialog);
int cancelLikeAnswer(unsigned messageBoxFlags);
std::string withoutAccelerators(const std::string& buttonText);

}  // namespace platform::desktop
