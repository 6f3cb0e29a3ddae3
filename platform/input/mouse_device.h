// The DirectInput mouse device (GUID_SysMouse) behind IDirectInputDeviceA:
// the records it buffers from the machine's raw mouse (input/mouse_feed.h).
//
// Contract: as win/dinput.h. The device attaches to the MouseFeed when it is
// made and detaches in its last Release. Its own lock guards every field;
// the feed's lock is taken before it, never after. The host hears each
// acquisition and its end (HostEvents::holdPointer) on the thread that
// acquired or let go.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "input/mouse_feed.h"
#include "win/dinput.h"

namespace platform::input {

class MouseDevice final : public IDirectInputDeviceA, public MouseSink {
public:
    MouseDevice();

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDirectInputDeviceA
    STDMETHOD(SetProperty)(const GUID* property, LPCDIPROPHEADER header) override;
    STDMETHOD(Acquire)() override;
    STDMETHOD(Unacquire)() override;
    STDMETHOD(GetDeviceData)(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) override;
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT format) override;
    STDMETHOD(SetEventNotification)(HANDLE event) override;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override;

    // MouseSink
    void step(int dx, int dy) override;
    void button(int index, bool down) override;
    void wheel(int delta) override;
    void lose() override;
    bool drained() override;

private:
    ~MouseDevice();
    HRESULT tryAcquire();
    void record(DWORD offset, DWORD data);
    void signal();
    bool windowInForeground() const;
    void tellHost(bool held);

    std::atomic<ULONG> refs_{1};
    std::mutex lock_;
    bool formatSet_ = false;
    HWND window_ = nullptr;
    DWORD cooperativeFlags_ = 0;
    DWORD capacity_ = 0;            // DIPROP_BUFFERSIZE; 0: not buffered
    HANDLE event_ = nullptr;
    bool acquired_ = false;
    bool lostPending_ = false;      // DIERR_INPUTLOST not yet handed out
    bool overflowed_ = false;       // records were dropped since the last read
    // A read found the buffer empty after the last record, or, after a
    // loss, the program has tried to acquire the device again.
    bool readOut_ = true;
    DWORD sequence_ = 0;
    std::deque<DIDEVICEOBJECTDATA> records_;
};

}  // namespace platform::input
