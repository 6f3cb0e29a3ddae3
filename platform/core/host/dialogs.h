// Host dialogs: modal dialogs and message boxes shown to the user.
//
// Contract: called on the main thread; each call blocks until the user (or
// the test's script) has answered, or the host has answered for a user it
// cannot or must not ask (see runDialog): a run on its way out is not kept
// waiting for an answer. The platform's dialog manager owns the
// dialog procedure and its messages: it calls runDialog() once per button
// press, with the texts as the procedure has left them, sends the button's
// WM_COMMAND, and calls again until the procedure ends the dialog. So the
// host only shows texts and buttons and says which button was chosen; it
// answers the id of one of the view's buttons.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DialogButtonView {
    int id = 0;
    std::string text;   // as in the template, "&" marks included
    bool isDefault = false;
};

struct DialogView {
    int resourceId = 0;
    std::string caption;
    std::vector<std::string> texts;       // static texts, in template order
    std::vector<DialogButtonView> buttons;  // in template order
};

class HostDialogs {
public:
    virtual ~HostDialogs() = default;
    // Returns the id of the button chosen. A host with no way to ask (no
    // display, no screen of its own, a request to end come) answers with the
    // dialog's cancel-like button: the one with the highest id among those
    // labelled Exit or Close, else the default one.
    virtual int runDialog(const DialogView& dialog) = 0;
    // caption and text as MessageBoxA received them (a null caption already
    // made "Error"); flags are the MB_ flags. Returns the Windows answer code
    // (IDOK, ...) of a button the flags' type offers.
    virtual int messageBox(const std::string& caption, const std::string& text, unsigned flags) = 0;
};

}  // namespace platform
