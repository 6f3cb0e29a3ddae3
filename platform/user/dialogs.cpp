// Modal dialogs from the program's resource table. The dialog and its
// controls are real windows (enumerable, their texts settable); the host
// shows them and says which button was pressed.
#include <thread>

#include "kernel/process.h"
#include "user/dialog_window.h"
#include "user/window_table.h"

using platform::user::DialogState;
using platform::user::Window;
using platform::user::windows;

namespace {

// Dialog units to pixels for the templates' 8-point system font.
constexpr int baseUnitX = 6;
constexpr int baseUnitY = 13;
int unitsToPixelsX(int units) { return units * baseUnitX / 4; }
int unitsToPixelsY(int units) { return units * baseUnitY / 8; }

const DialogTemplateResource* findTemplate(LPCSTR name) {
    const ProgramResources* table = platform::machine().service<platform::Process>().resources;
    if (!table || !IS_INTRESOURCE(name)) return nullptr;
    const int id = LOWORD(name);
    for (int i = 0; i < table->dialogCount; ++i)
        if (table->dialogs[i].id == id) return &table->dialogs[i];
    return nullptr;
}

RECT placement(const DialogTemplateResource& t) {
    const int width = unitsToPixelsX(t.cx);
    const int height = unitsToPixelsY(t.cy);
    // DS_CENTER or not, a modal dialog without an owner is centred on the screen.
    const int left = (platform::user::screenWidth - width) / 2;
    const int top = (platform::user::screenHeight - height) / 2;
    return RECT{left, top, left + width, top + height};
}

HWND createControl(HWND dialog, const RECT& origin, const DialogItemTemplate& item) {
    Window w;
    const bool button = item.kind != DialogItemKind::StaticText;
    w.className = button ? "Button" : "Static";
    w.text = item.text ? item.text : "";
    w.style = WS_CHILD | WS_VISIBLE |
              (item.kind == DialogItemKind::StaticText ? SS_CENTER
               : item.kind == DialogItemKind::DefaultPushButton ? BS_DEFPUSHBUTTON | WS_TABSTOP
                                                                 : BS_PUSHBUTTON | WS_TABSTOP);
    const LONG left = origin.left + unitsToPixelsX(item.x);
    const LONG top = origin.top + unitsToPixelsY(item.y);
    w.rect = {left, top, left + unitsToPixelsX(item.cx), top + unitsToPixelsY(item.cy)};
    w.parent = dialog;
    w.proc = DefWindowProcA;
    w.controlId = item.id;
    w.thread = std::this_thread::get_id();
    return windows().add(std::move(w));
}

HWND createDialog(const DialogTemplateResource& t, HWND owner, HINSTANCE instance, DLGPROC proc) {
    Window w;
    w.className = "#32770";
    w.text = t.caption ? t.caption : "";
    // The host shows the dialog; the window itself stays hidden, so that no
    // WM_PAINT or WM_SETCURSOR of ours competes with the host's own.
    w.style = t.style & ~WS_VISIBLE;
    w.exStyle = WS_EX_DLGMODALFRAME;
    w.rect = placement(t);
    w.owner = owner;
    w.instance = instance;
    w.proc = platform::user::dialogWindowProc;
    w.thread = std::this_thread::get_id();
    DialogState state;
    state.proc = proc;
    state.resourceId = t.id;
    w.dialog = state;
    HWND dialog = windows().add(std::move(w));
    const RECT origin = windows().get(dialog)->rect;
    for (int i = 0; i < t.itemCount; ++i) createControl(dialog, origin, t.items[i]);
    return dialog;
}

// What the host shows: the current caption and static texts (the procedure
// may have changed them) and the buttons.
platform::DialogView viewOf(HWND dialog, int resourceId) {
    platform::DialogView view;
    view.resourceId = resourceId;
    if (auto d = windows().get(dialog)) view.caption = d->text;
    for (HWND control : windows().children(dialog)) {
        auto c = windows().get(control);
        if (!c) continue;
        if (c->className == "Static") {
            view.texts.push_back(c->text);
        } else if (c->className == "Button") {
            view.buttons.push_back({c->controlId, c->text, (c->style & BS_DEFPUSHBUTTON) != 0});
        }
    }
    return view;
}

std::optional<DialogState> dialogState(HWND dialog) {
    auto d = windows().get(dialog);
    return d ? d->dialog : std::nullopt;
}

bool ended(HWND dialog) {
    auto state = dialogState(dialog);
    return !state || state->ended;
}

HWND firstTabStop(HWND dialog) {
    for (HWND control : windows().children(dialog))
        if (auto c = windows().get(control); c && (c->style & WS_TABSTOP)) return control;
    return nullptr;
}

}  // namespace

namespace platform::user {

LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto state = dialogState(window);
    if (state && state->proc) {
        if (INT_PTR handled = state->proc(window, message, wParam, lParam)) {
            // As the dialog manager does: WM_INITDIALOG answers the procedure's
            // own value, other handled messages their DWLP_MSGRESULT.
            return message == WM_INITDIALOG ? handled : GetWindowLongPtrA(window, DWLP_MSGRESULT);
        }
    }
    switch (message) {
        case WM_CLOSE:
            // A dialog closes through its Cancel command, never by itself.
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        case WM_INITDIALOG:
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace platform::user

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM param) {
    const DialogTemplateResource* t = findTemplate(templateName);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    HWND dialog = createDialog(*t, owner, instance, dialogProc);
    SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop(dialog)), param);
    while (!ended(dialog)) {
        const int pressed = platform::machine().host().dialogs->runDialog(viewOf(dialog, t->id));
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(pressed, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, pressed)));
    }
    // A procedure that destroyed its dialog without EndDialog ends it with 0.
    const auto state = dialogState(dialog);
    const INT_PTR result = state ? state->result : 0;
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    bool isDialog = false;
    windows().update(dialog, [&](Window& w) {
        if (!w.dialog) return;
        isDialog = true;
        w.dialog->ended = true;
        w.dialog->result = result;
    });
    if (!isDialog) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return isDialog;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    for (HWND control : windows().children(dialog))
        if (auto c = windows().get(control); c && c->controlId == id) return control;
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND control) {
    auto c = windows().get(control);
    return c && c->parent ? c->controlId : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (text && maxCount > 0) text[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, text, maxCount));
}
