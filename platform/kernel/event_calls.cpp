// Events, waits and CloseHandle.
#include "kernel/kernel_objects.h"

using platform::KernelObjects;

namespace {

// The two kinds of event differ in consumeSignal(): a manual-reset event keeps its state there and
// needs ResetEvent, while the other kind goes back to unsignalled.
class EventObject : public platform::KernelObject {
public:
    EventObject(bool manualReset, bool state) : manualReset_(manualReset), state_(state) {}
    bool signalled() const override { return state_; }
    void consumeSignal() override {
        if (!manualReset_) state_ = false;
    }
    void set(bool state) { state_ = state; }

private:
    bool manualReset_;
    bool state_;  // guarded by the table's lock
};

KernelObjects& objects() { return platform::machine().service<KernelObjects>(); }

BOOL setEventState(HANDLE handle, bool state) {
    auto event = objects().find<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // state_ is a plain bool, so the write goes through change() instead of calling set()
    // directly, to happen under the table's lock.
    objects().change([&] { event->set(state); });
    return TRUE;
}

}  // namespace

// Named events are machine-wide on Windows; nothing here shares one across
// programs, so a name only makes another unnamed event.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    // A BOOL counts as true for any nonzero value, so both flags are compared with FALSE; a test
    // against TRUE would miss 2.
    return objects().add(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL WINAPI SetEvent(HANDLE event) { return setEventState(event, true); }
BOOL WINAPI ResetEvent(HANDLE event) { return setEventState(event, false); }

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    // One handle is waited for as an array of length one, so both wait calls share the same path.
    return objects().wait(&object, 1, false, milliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return objects().wait(handles, count, waitAll != FALSE, milliseconds);
}

BOOL WINAPI CloseHandle(HANDLE object) {
    if (objects().close(object)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
