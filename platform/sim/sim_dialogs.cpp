/*
 * Answers each dialog and message box at once, after appending it to a record that the test reads
 * back.
 */
#include "sim/sim_dialogs.h"

namespace platform::sim {

int SimDialogs::runDialog(const DialogView& dialog) {
    dialogs.push_back(dialog);
    if (!answers.empty()) {
        int id = answers.front();
        answers.pop_front();
        return id;
    }
    // Without a default button the first one is pressed, and a dialog with no buttons returns 0.
    for (const DialogButtonView& button : dialog.buttons)
        if (button.isDefault) return button.id;
    return dialog.buttons.empty() ? 0 : dialog.buttons.front().id;
}

int SimDialogs::messageBox(const std::string& caption, const std::string& text, unsigned flags) {
    messageBoxes.push_back({caption, text, flags});
    if (onMessageBox) onMessageBox(messageBoxes.back());
    return 1;  // IDOK
}

}  // namespace platform::sim
