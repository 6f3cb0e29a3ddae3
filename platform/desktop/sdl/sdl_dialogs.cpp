/*
 * Puts dialogs and message boxes before the user through SDL and falls back to standard error when
 * nobody can answer. Both entry points follow one path: they work out the cancel-like id, turn
 * their buttons into a list of choices, and pass it to ask() if canAsk() allows. An empty result
 * from ask() leads to the same fallback as a refusal by canAsk(): the texts are written out and
 * the cancel-like id is returned. The caller therefore gets a button id either way.
 */
#include "desktop/sdl/sdl_dialogs.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "desktop/linux/signals.h"
#include "desktop/sdl/sdl_context.h"
#include "win/user.h"

namespace platform::desktop {

namespace {

struct Choice {
    int id;
    std::string text;
    bool isDefault;
    bool isCancel;
};

void writeToStandardError(const std::string& caption, const std::vector<std::string>& texts,
                          const std::string& answer) {
    std::fprintf(stderr, "[%s]\n", caption.c_str());
    for (const std::string& text : texts) std::fprintf(stderr, "%s\n", text.c_str());
    std::fprintf(stderr, "(answered: %s)\n", answer.c_str());
}

// Question, asterisk and absent icons all come out as information, since SDL has only these three
// kinds.
Uint32 iconFlags(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
        case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Shows the box; the id of the button pressed, the cancel one when the box
// was closed, or none when it could not be shown.
std::optional<int> ask(const std::string& caption, const std::string& text, const std::vector<Choice>& choices,
                       Uint32 flags) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    int cancel = 0;
    for (const Choice& c : choices) {
        SDL_MessageBoxButtonData b{};
        if (c.isDefault) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (c.isCancel) {
            b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            cancel = c.id;
        }
        b.buttonid = c.id;
        // Only the pointer is stored, so the strings in `choices` must outlive the SDL call; they
        // do, as the caller owns the vector.
        b.text = c.text.c_str();
        buttons.push_back(b);
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = window();
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    // Made before the request is tested and kept until the return, so it spans the whole time the
    // box is up.
    const ForksEndWithRequest boxEndsWithRun;
    if (endRequested() || SDL_ShowMessageBox(&data, &pressed) != 0) return std::nullopt;
    // A box cut short by a request to end answered nothing (SDL may take
    // the killed box for one closed, or fall back to another that the
    // request killed too).
    if (endRequested()) return std::nullopt;
    // A negative value means no button was pressed, so button ids must not be negative: a choice
    // with id -1 would be read as a closed box.
    return pressed < 0 ? cancel : pressed;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        // The separator depends on what has been gathered so far, so empty texts at the start add
        // no blank lines: {"", "A", "B"} gives "A", a blank line, then "B".
        if (!out.empty()) out += "\n\n";
        out += t;
    }
    return out;
}

struct MessageBoxButtons {
    unsigned type;
    std::vector<std::pair<int, const char*>> buttons;  // in the order shown
    // Must be one of the ids in `buttons`, because messageBox() looks up its label there.
    int cancel;
};

const MessageBoxButtons& buttonsFor(unsigned flags) {
    static const std::vector<MessageBoxButtons> table = {
        {MB_OK, {{IDOK, "OK"}}, IDOK},
        {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}, IDABORT},
        {MB_YESNOCANCEL, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
        {MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}, IDNO},
        {MB_RETRYCANCEL, {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
    };
    // The mask drops the icon and default-button bits: MB_YESNO | MB_ICONHAND is 0x14, which
    // leaves 4 and finds the Yes/No entry.
    for (const MessageBoxButtons& entry : table)
        if (entry.type == (flags & MB_TYPEMASK)) return entry;
    // A type not in the table is treated as MB_OK, so that entry has to stay first.
    return table.front();
}

}  // namespace

// False when no box can be put in front of a user: unattended runs, a run
// inside another program's window or on its way out, and machines where SDL
// shows nothing (no display, or only its offscreen or dummy driver).
bool DesktopDialogs::canAsk() const {
    const char* mode = std::getenv("MIREVAL_DIALOGS");
    if (mode && std::strcmp(mode, "stderr") == 0) return false;
    if (to_ == DialogsTo::standardError || endRequested()) return false;
    return showsWindows();
}

std::string withoutAccelerators(const std::string& buttonText) {
    std::string out;
    for (size_t i = 0; i < buttonText.size(); ++i) {
        if (buttonText[i] == '&') {
            // A doubled marker stands for a real ampersand, and the extra step skips its second
            // half: "Save && E&xit" becomes "Save & Exit".
            if (i + 1 < buttonText.size() && buttonText[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += buttonText[i];
    }
    return out;
}

int cancelLikeButton(const DialogView& dialog) {
    int best = 0;
    bool found = false;
    for (const DialogButtonView& b : dialog.buttons) {
        const std::string text = withoutAccelerators(b.text);
        // `found` lets the first match win whatever its id, even one below the initial 0; after
        // that only a higher id replaces it.
        if ((text == "Exit" || text == "Close") && (!found || b.id > best)) {
            best = b.id;
            found = true;
        }
    }
    if (found) return best;
    for (const DialogButtonView& b : dialog.buttons)
        if (b.isDefault) return b.id;
    // Reached when no button is labelled Exit or Close and none is the default.
    return dialog.buttons.empty() ? IDCANCEL : dialog.buttons.front().id;
}

int cancelLikeAnswer(unsigned flags) { return buttonsFor(flags).cancel; }

int DesktopDialogs::runDialog(const DialogView& dialog) {
    const int cancel = cancelLikeButton(dialog);
    if (canAsk()) {
        std::vector<Choice> choices;
        for (const DialogButtonView& b : dialog.buttons)
            choices.push_back({b.id, withoutAccelerators(b.text), b.isDefault, b.id == cancel});
        if (std::optional<int> pressed = ask(dialog.caption, joined(dialog.texts), choices, SDL_MESSAGEBOX_INFORMATION))
            return *pressed;
    }
    // Nobody could be asked: the texts are written down, never lost.
    std::string answer;
    // The label is only for the written record; it stays empty when the dialog has no buttons.
    for (const DialogButtonView& b : dialog.buttons)
        if (b.id == cancel) answer = withoutAccelerators(b.text);
    writeToStandardError(dialog.caption, dialog.texts, answer);
    return cancel;
}

int DesktopDialogs::messageBox(const std::string& caption, const std::string& text, unsigned flags) {
    const MessageBoxButtons& kind = buttonsFor(flags);
    if (canAsk()) {
        // The default button is held in bits 8 to 11 as an index from zero: MB_DEFBUTTON2 is
        // 0x100, giving 1. An index past the last button, such as MB_DEFBUTTON3 with Yes/No,
        // selects the first one below.
        const size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
        std::vector<Choice> choices;
        for (size_t i = 0; i < kind.buttons.size(); ++i)
            choices.push_back({kind.buttons[i].first, kind.buttons[i].second,
                               i == (defaultIndex < kind.buttons.size() ? defaultIndex : 0),
                               kind.buttons[i].first == kind.cancel});
        if (std::optional<int> pressed = ask(caption, text, choices, iconFlags(flags))) return *pressed;
    }
    std::string answer;
    for (const auto& [id, label] : kind.buttons)
        if (id == kind.cancel) answer = label;
    writeToStandardError(caption, {text}, answer);
    return kind.cancel;
}

}  // namespace platform::desktop
