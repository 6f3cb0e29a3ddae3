// Sim dialogs: records every dialog and message box, answers as scripted.
//
// onMessageBox, when set, is called as each message box is shown, before it
// is answered, on the thread that shows it: a test looks there at what else
// the machine holds at that moment (which files are where, say).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/host/dialogs.h"

namespace platform::sim {

struct ShownMessageBox {
    std::string caption;
    std::string text;
    unsigned flags = 0;
};

class SimDialogs : public HostDialogs {
public:
    int runDialog(const DialogView& dialog) override;
    int messageBox(const std::string& caption, const std::string& text, unsigned flags) override;

    // Button ids to press, one per dialog, in order; when empty the dialog's
    // default button is pressed.
    std::deque<int> answers;
    std::vector<DialogView> dialogs;
    std::vector<ShownMessageBox> messageBoxes;
    std::function<void(const ShownMessageBox&)> onMessageBox;
};

}  // namespace platform::sim
