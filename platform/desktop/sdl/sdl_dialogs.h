// Desktop dialogs: SDL message boxes, or standard error with no display.
//
// A dialog shows its caption, its static texts one per line, and its
// buttons ("&" markers removed); Enter presses the default button, Escape
// (or closing the box) the cancel-like one. Without a display a user can
// see (none, or only SDL's offscreen or dummy driver), when SDL cannot show
// the box, with MIREVAL_DIALOGS=stderr (for unattended runs), inside a
// window another program gave (DialogsTo::standardError: that program
// owns the screen, and daemons keep the saver's standard error), and once
// a request to end has come (linux/signals.h), the texts go to standard
// error and the cancel-like button is the answer: for dialogs the one with
// the highest id among those labelled Exit or Close, else the default one;
// for message boxes Cancel, No or Abort, else OK.
//
// A box on the screen lives in a child process of SDL's; a request to end
// kills it at once, and it dies with the program. The call then writes the
// texts to standard error and answers as above, so that the run ends
// without waiting for anyone.
#pragma once

#include "core/host/dialogs.h"

namespace platform::desktop {

enum class DialogsTo { user, standardError };

class DesktopDialogs : public HostDialogs {
public:
    explicit DesktopDialogs(DialogsTo to = DialogsTo::user) : to_(to) {}
    int runDialog(const DialogView& dialog) override;
    int messageBox(const std::string& caption, const std::string& text, unsigned flags) override;

private:
    bool canAsk() const;

    DialogsTo to_;
};

// The answers a user who cannot be asked gives.
int cancelLikeButton(const DialogView& dialog);
int cancelLikeAnswer(unsigned messageBoxFlags);
std::string withoutAccelerators(const std::string& buttonText);

}  // namespace platform::desktop
