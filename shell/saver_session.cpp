/*
 * Creates, closes and frees the session record.
 */
#include "shell/saver_session.h"

#include <new>

void SaverSession::requestClose() {
    // Set before the post, so the window procedure already finds it when WM_CLOSE arrives.
    closing.store(1);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

SaverSession* createSaverSession() {
    SaverSession* session = new (std::nothrow) SaverSession{};
    if (!session) return nullptr;
    session->window = nullptr;
    session->moveThreshold = 50;
    session->closing.store(0);
    return session;
}

void freeSaverSession(SaverSession* session) { delete session; }
