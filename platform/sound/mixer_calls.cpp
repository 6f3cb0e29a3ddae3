// The mixer calls on the wave-out device's mixer (WaveMixer): one
// destination, the speakers, with the wave-output source line and its
// volume control.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "sound/wave_mixer.h"
#include "sound/wave_out_handles.h"
#include "win/user.h"

namespace {

// These sizes are lower limits for what callers pass in, so a larger structure is accepted too.
constexpr DWORD lineSize = sizeof(MIXERLINEA);
constexpr DWORD controlSize = sizeof(MIXERCONTROLA);
constexpr DWORD lineControlsSize = sizeof(MIXERLINECONTROLSA);
constexpr DWORD detailsSize = sizeof(MIXERCONTROLDETAILS);
constexpr DWORD speakersLine = 0xFFFF0000;
constexpr DWORD waveLine = 0x00000000;
constexpr DWORD volumeControl = 1;
constexpr DWORD volumeSteps = 65536;

// The mixer handles given out and not yet closed. A handle is a mere number that is looked up here
// and not dereferenced, so an unknown or closed one is simply not found. The lock guards both the
// set and the counter.
class OpenMixers : public platform::MachineService {
public:
    std::mutex lock;
    std::set<HMIXER> open;
    // Starts above zero, so the first handle is not null; the following ones are 0x3004, 0x3008
    // and so on. Closing does not turn the counter back.
    uintptr_t next = 0x3000;
};

OpenMixers& openMixers() { return platform::machine().service<OpenMixers>(); }
platform::WaveMixer& waveMixer() { return platform::machine().service<platform::WaveMixer>(); }

bool isOpen(HMIXEROBJ object) {
    OpenMixers& table = openMixers();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.open.count(static_cast<HMIXER>(object)) != 0;
}

// Describes the wave line or the speakers, overwriting the caller's whole structure. Read what is
// needed from it before the call.
void fillLine(const platform::WaveMixerSetup& setup, bool wave, MIXERLINEA* line) {
    // The caller's size is saved across the clearing, which leaves zero in the fields not set
    // below.
    const DWORD size = line->cbStruct;
    std::memset(line, 0, sizeof *line);
    line->cbStruct = size;
    line->dwDestination = 0;
    line->dwLineID = wave ? waveLine : speakersLine;
    line->fdwLine = MIXERLINE_LINEF_ACTIVE | (wave ? MIXERLINE_LINEF_SOURCE : 0);
    line->dwComponentType = wave ? MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    // The wave line has as many channels as the setup has levels; the speakers are fixed at two.
    line->cChannels = wave ? static_cast<DWORD>(setup.levels.size()) : 2;
    // Counts the source lines that feed the line: one for the speakers if the wave line exists,
    // none for the wave line itself.
    line->cConnections = wave ? 0 : (setup.hasWaveLine ? 1 : 0);
    line->cControls = wave && setup.hasVolumeControl ? 1 : 0;
    std::snprintf(line->szShortName, sizeof line->szShortName, "%s", wave ? "Wave" : "Speakers");
    std::snprintf(line->szName, sizeof line->szName, "%s", wave ? "Wave output" : "Speakers");
    std::snprintf(line->Target.szPname, sizeof line->Target.szPname, "%s", "Sound output");
}

// The volume control's values, checked against the request.
MMRESULT checkDetails(HMIXEROBJ mixer, const MIXERCONTROLDETAILS* details, const platform::WaveMixerSetup& setup) {
    // Both detail calls run this first. The handle comes before the structure, so a bad handle is
    // reported even with null details.
    if (!isOpen(mixer)) return MMSYSERR_INVALHANDLE;
    if (!details || details->cbStruct < detailsSize || !details->paDetails) return MMSYSERR_INVALPARAM;
    if (!setup.hasWaveLine || !setup.hasVolumeControl || details->dwControlID != volumeControl)
        return MIXERR_INVALCONTROL;
    // The upper limit keeps the callers' index into levels in range: with two levels, one or two
    // channels pass and three do not. The size per channel may exceed one value, since the callers
    // use it as the distance between values.
    if (details->cChannels == 0 || details->cChannels > setup.levels.size() || details->cMultipleItems != 0 ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT WINAPI mixerGetID(HMIXEROBJ object, UINT* mixerId, DWORD flags) {
    if (!mixerId) return MMSYSERR_INVALPARAM;
    if (flags != static_cast<DWORD>(MIXER_OBJECTF_HWAVEOUT)) return MMSYSERR_NOTSUPPORTED;
    // Only an open wave-out handle can be asked about. The id answered is 0, the one mixerOpen
    // accepts.
    if (!platform::waveOutIsOpen(static_cast<HWAVEOUT>(object))) return MMSYSERR_INVALHANDLE;
    if (!waveMixer().setup().hasMixer) return MMSYSERR_NODRIVER;
    *mixerId = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mixerOpen(LPHMIXER mixer, UINT mixerId, DWORD_PTR callback, DWORD_PTR, DWORD flags) {
    if (mixer) *mixer = nullptr;
    // A copy, so the checks below all judge the same state even if the setup changes meanwhile.
    const platform::WaveMixerSetup setup = waveMixer().setup();
    if (mixerId != 0 || !setup.hasMixer) return MMSYSERR_BADDEVICEID;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
    if (kind == CALLBACK_WINDOW && !IsWindow(reinterpret_cast<HWND>(callback))) return MMSYSERR_INVALPARAM;
    // The null test comes late, so a bad device, flag or window is reported first.
    if (!mixer) return MMSYSERR_INVALPARAM;
    if (!setup.opens) return MMSYSERR_ALLOCATED;
    OpenMixers& table = openMixers();
    // Held from reading the counter to the insert, so two threads opening at once cannot get the
    // same handle.
    std::lock_guard<std::mutex> guard(table.lock);
    auto handle = reinterpret_cast<HMIXER>(table.next);
    table.next += 4;
    table.open.insert(handle);
    *mixer = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mixerClose(HMIXER mixer) {
    OpenMixers& table = openMixers();
    std::lock_guard<std::mutex> guard(table.lock);
    // erase() tells how many entries it removed, so a second close of the same handle fails.
    return table.open.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT WINAPI mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags) {
    if (!isOpen(mixer)) return MMSYSERR_INVALHANDLE;
    if (!line || line->cbStruct < lineSize) return MMSYSERR_INVALPARAM;
    if (flags != MIXER_GETLINEINFOF_COMPONENTTYPE) return MMSYSERR_NOTSUPPORTED;
    const platform::WaveMixerSetup setup = waveMixer().setup();
    // The line is chosen by the component type the caller filled in. The speakers are answered
    // even when the setup has no wave line.
    if (line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
        fillLine(setup, false, line);
        return MMSYSERR_NOERROR;
    }
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT || !setup.hasWaveLine) return MIXERR_INVALLINE;
    fillLine(setup, true, line);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags) {
    if (!isOpen(mixer)) return MMSYSERR_INVALHANDLE;
    // Exactly one control is asked for, and its structure must have room for the whole answer
    // written below.
    if (!controls || controls->cbStruct < lineControlsSize || !controls->pamxctrl ||
        controls->cbmxctrl < controlSize || controls->cControls != 1)
        return MMSYSERR_INVALPARAM;
    if (flags != MIXER_GETLINECONTROLSF_ONEBYTYPE) return MMSYSERR_NOTSUPPORTED;
    const platform::WaveMixerSetup setup = waveMixer().setup();
    if (controls->dwLineID != waveLine || !setup.hasWaveLine) return MIXERR_INVALLINE;
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME || !setup.hasVolumeControl)
        return MIXERR_INVALCONTROL;
    MIXERCONTROLA* control = controls->pamxctrl;
    std::memset(control, 0, sizeof *control);
    control->cbStruct = controlSize;
    control->dwControlID = volumeControl;
    control->dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    // A disabled control is still found and described; just this flag tells the program.
    control->fdwControl = setup.controlDisabled ? MIXERCONTROL_CONTROLF_DISABLED : 0;
    std::snprintf(control->szShortName, sizeof control->szShortName, "%s", "Volume");
    std::snprintf(control->szName, sizeof control->szName, "%s", "Wave volume");
    control->Bounds.dwMinimum = setup.minimum;
    control->Bounds.dwMaximum = setup.maximum;
    control->Metrics.cSteps = volumeSteps;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    const platform::WaveMixerSetup setup = waveMixer().setup();
    const MMRESULT checked = checkDetails(mixer, details, setup);
    if (checked != MMSYSERR_NOERROR) return checked;
    if (flags != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
    // Comes after the checks, so a malformed request gets its own error even while reads fail.
    if (setup.readFails) return MMSYSERR_ERROR;
    auto* values = static_cast<uint8_t*>(details->paDetails);
    for (DWORD ch = 0; ch < details->cChannels; ++ch) {
        MIXERCONTROLDETAILS_UNSIGNED value{setup.levels[ch]};
        // The values lie cbDetails bytes apart: at 4 bytes channel 1 is at byte 4, at 8 bytes at
        // byte 8. Copying bytes works even if that distance leaves a value unaligned.
        std::memcpy(values + ch * details->cbDetails, &value, sizeof value);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    const platform::WaveMixerSetup setup = waveMixer().setup();
    const MMRESULT checked = checkDetails(mixer, details, setup);
    if (checked != MMSYSERR_NOERROR) return checked;
    if (flags != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
    const auto* values = static_cast<const uint8_t*>(details->paDetails);
    // Starts from the present levels, so with three levels and two values given the third stays as
    // it was.
    std::vector<DWORD> levels = setup.levels;
    for (DWORD ch = 0; ch < details->cChannels; ++ch) {
        MIXERCONTROLDETAILS_UNSIGNED value{};
        std::memcpy(&value, values + ch * details->cbDetails, sizeof value);
        levels[ch] = value.dwValue;
    }
    // One value for a line of more channels sets them all.
    if (details->cChannels == 1) levels.assign(levels.size(), levels[0]);
    // All channels are handed over in one call, after the last value was read.
    waveMixer().setLevels(levels);
    return MMSYSERR_NOERROR;
}
