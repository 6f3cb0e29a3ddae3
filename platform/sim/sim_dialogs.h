// Sim dialogs: records every dialog and message box, answers as scripted.
#pragma once

#include <deque>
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
};

}  // namespace platform::sim
