// Wave-out handles on the machine's one sound device. Nothing plays through
// them; they lead to the device's mixer.
#include <mutex>
#include <map>

#include "sound/sound_device.h"
#include "sound/wave_out_handles.h"
#include "win/user.h"

namespace {

struct WaveOut {
    HWND window = nullptr;  // CALLBACK_WINDOW's target, or null
};

// One table per machine, shared by the calls below; lock guards both the map and the next handle
// value.
class WaveOuts : public platform::MachineService {
public:
    std::mutex lock;
    std::map<HWAVEOUT, WaveOut> open;
    // Handles count up in steps of 4 (0x2000, 0x2004) and are not reused after a close, so a stale
    // handle is not mistaken for a newer one.
    uintptr_t next = 0x2000;
};

WaveOuts& waveOuts() { return platform::machine().service<WaveOuts>(); }

bool playableFormat(const WAVEFORMATEX* format) {
    // The block size has to agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
    return format && format->wFormatTag == WAVE_FORMAT_PCM &&
           (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) && format->nChannels >= 1 &&
           format->nChannels <= 2 && format->nSamplesPerSec > 0 &&
           format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8;
}

}  // namespace

namespace platform {
bool waveOutIsOpen(HWAVEOUT waveOut) {
    WaveOuts& table = waveOuts();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.open.count(waveOut) != 0;
}
}  // namespace platform

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                            DWORD_PTR, DWORD flags) {
    // Cleared before any check, so each failure below leaves the caller a null handle.
    if (waveOut) *waveOut = nullptr;
    // There is one device, reached as number 0 or through the mapper.
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW) return MMSYSERR_NOTSUPPORTED;
    if (!playableFormat(format)) return WAVERR_BADFORMAT;
    if (!waveOut) return MMSYSERR_INVALPARAM;
    if (!platform::machine().service<platform::SoundDevice>().present()) return MMSYSERR_NODRIVER;
    WaveOut entry;
    if (kind == CALLBACK_WINDOW) entry.window = reinterpret_cast<HWND>(callback);
    HWAVEOUT handle = nullptr;
    {
        WaveOuts& table = waveOuts();
        std::lock_guard<std::mutex> guard(table.lock);
        handle = reinterpret_cast<HWAVEOUT>(table.next);
        table.next += 4;
        table.open.emplace(handle, entry);
    }
    *waveOut = handle;
    // Sent after the table's lock is released: the window procedure may call wave-out functions
    // that take the same lock.
    if (entry.window) SendMessageA(entry.window, MM_WOM_OPEN, reinterpret_cast<WPARAM>(handle), 0);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT waveOut) {
    WaveOut entry;
    {
        WaveOuts& table = waveOuts();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.open.find(waveOut);
        // A handle that was never opened, or is already closed, ends here without a message.
        if (found == table.open.end()) return MMSYSERR_INVALHANDLE;
        // Copied out because the entry is erased here, while its window is still needed once the
        // lock is released.
        entry = found->second;
        table.open.erase(found);
    }
    if (entry.window) SendMessageA(entry.window, MM_WOM_CLOSE, reinterpret_cast<WPARAM>(waveOut), 0);
    return MMSYSERR_NOERROR;
}
