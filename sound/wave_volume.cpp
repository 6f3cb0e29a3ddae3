/*
 * Works on the volume control of the mixer's wave-output line. Both public functions hand a lambda
 * to withWaveVolumeControl, which opens what is needed, finds the control, runs the lambda on it
 * and closes everything again. The raise reads the levels into the caller's WaveLevels and then
 * writes the maximum; the restore writes those levels back. That structure is the only thing
 * carried from one call to the other, so the caller has to keep it in between.
 */
#include "sound/wave_volume.h"

#include <cstdlib>
#include <new>

#include "sound/sound_decoder.h"

namespace {

constexpr const char* mixerClassName = "MixerWindowClass";
constexpr const char* mixerWindowTitle = "MixerWindow";

// The channel count comes from the mixer line, the id and maximum from its volume control. The
// values hold only after findWaveVolumeControl returned true.
struct WaveVolumeControl {
    DWORD channels;
    DWORD controlId;
    DWORD maximum;
};

LRESULT CALLBACK mixerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// On false neither mixer nor window is left open, so the caller closes only its wave-out device.
// On true both handles must go to closeWaveMixer.
bool openWaveMixer(HWAVEOUT waveOut, UINT* mixerId, HMIXER* mixer, HWND* mixerWindow) {
    if (mixerGetID(reinterpret_cast<HMIXEROBJ>(waveOut), mixerId, MIXER_OBJECTF_HWAVEOUT) != 0) return false;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = mixerWindowProc;
    windowClass.lpszClassName = mixerClassName;
    // The result needs no check: if the class really is missing, CreateWindowExA fails and the
    // null test below catches it.
    RegisterClassExA(&windowClass);  // the second step of a run finds it registered
    *mixerWindow = CreateWindowExA(0, mixerClassName, mixerWindowTitle, WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr,
                                   nullptr, nullptr, nullptr);
    if (!*mixerWindow) return false;
    ShowWindow(*mixerWindow, SW_HIDE);
    if (mixerOpen(mixer, *mixerId, reinterpret_cast<DWORD_PTR>(*mixerWindow), 0, CALLBACK_WINDOW) != 0) {
        DestroyWindow(*mixerWindow);
        return false;
    }
    return true;
}

// The mixer goes first because it was opened with this window as its callback target.
void closeWaveMixer(HMIXER mixer, HWND mixerWindow) {
    mixerClose(mixer);
    DestroyWindow(mixerWindow);
}

// Two lookups: the component type gives the line, then the line's id gives its one volume control.
// A disabled control counts as not found, since setting it would have no effect.
bool findWaveVolumeControl(HMIXER mixer, DWORD componentType, WaveVolumeControl* found) {
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = componentType;
    if (mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer), &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != 0)
        return false;
    MIXERCONTROLA control{};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    if (mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(mixer), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) != 0)
        return false;
    if (control.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) return false;
    found->channels = line.cChannels;
    found->controlId = control.dwControlID;
    found->maximum = control.Bounds.dwMaximum;
    return true;
}

// The result only points at values, which must hold one entry per channel and outlive the mixer
// call that uses it. The zeroed cMultipleItems marks a control with one value per channel.
MIXERCONTROLDETAILS detailsFor(const WaveVolumeControl& control, DWORD channels,
                               MIXERCONTROLDETAILS_UNSIGNED* values) {
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control.controlId;
    details.cChannels = channels;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    details.paDetails = values;
    return details;
}

// Every channel's level into saved; count 0 when the read failed.
void readControlValues(HMIXER mixer, const WaveVolumeControl& control, WaveLevels* saved) {
    // Cleared first, so each early exit means "nothing noted". The count is set only after both
    // the mixer read and the allocation of levels succeeded.
    saved->count = 0;
    if (control.channels == 0) return;
    auto* values =
        static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(std::calloc(control.channels, sizeof(MIXERCONTROLDETAILS_UNSIGNED)));
    if (!values) return;
    MIXERCONTROLDETAILS details = detailsFor(control, control.channels, values);
    if (mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_GETCONTROLDETAILSF_VALUE) == 0) {
        saved->levels.reset(new (std::nothrow) DWORD[control.channels]);
        if (saved->levels) {
            saved->count = control.channels;
            for (DWORD ch = 0; ch < saved->count; ++ch) saved->levels[ch] = values[ch].dwValue;
        }
    }
    std::free(values);
}

// Writes levelOf(channel) to every channel of the line.
template <class LevelOf>
void writeControlValues(HMIXER mixer, const WaveVolumeControl& control, LevelOf levelOf) {
    if (control.channels == 0) return;
    auto* values =
        static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(std::calloc(control.channels, sizeof(MIXERCONTROLDETAILS_UNSIGNED)));
    if (!values) return;
    // The whole array is filled before the single mixer call, so all channels are set together.
    for (DWORD ch = 0; ch < control.channels; ++ch) values[ch].dwValue = levelOf(ch);
    MIXERCONTROLDETAILS details = detailsFor(control, control.channels, values);
    mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_SETCONTROLDETAILSF_VALUE);
    std::free(values);
}

// Opens the wave-out device, its mixer and window; runs `step` on the
// control when found; closes them all. 1 when device and mixer opened.
template <class Step>
int withWaveVolumeControl(HWND window, Step step) {
    // Zeroed because fillWaveFormat leaves cbSize as it finds it.
    WAVEFORMATEX format{};
    fillWaveFormat(&format, WAVE_FORMAT_2S16);
    HWAVEOUT waveOut = nullptr;
    if (waveOutOpen(&waveOut, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) != 0)
        return 0;
    UINT mixerId = 0;
    HMIXER mixer = nullptr;
    HWND mixerWindow = nullptr;
    if (!openWaveMixer(waveOut, &mixerId, &mixer, &mixerWindow)) {
        waveOutClose(waveOut);
        return 0;
    }
    WaveVolumeControl control{};
    // A missing control skips the step but still returns 1: the result tells about device and
    // mixer, not whether a level changed.
    if (findWaveVolumeControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, &control)) step(mixer, control);
    closeWaveMixer(mixer, mixerWindow);
    waveOutClose(waveOut);
    return 1;
}

}  // namespace

// Reading and writing share one opening, the read first. A second raise into the same saved before
// a restore would note the maximum as the level to go back to.
int raiseWaveVolume(HWND window, WaveLevels* saved) {
    return withWaveVolumeControl(window, [saved](HMIXER mixer, const WaveVolumeControl& control) {
        readControlValues(mixer, control, saved);
        if (saved->count == 0) return;  // never left at full without a level to go back to
        writeControlValues(mixer, control, [&control](DWORD) { return control.maximum; });
    });
}

int restoreWaveVolume(HWND window, const WaveLevels& saved) {
    return withWaveVolumeControl(window, [&saved](HMIXER mixer, const WaveVolumeControl& control) {
        // Also keeps saved.count - 1 below from wrapping round when no level was noted. With saved
        // levels 300 and 500 and a line that now has three channels, the channels get 300, 500 and
        // 500.
        if (saved.count == 0) return;
        // A line that has gained channels since the raise gives them the
        // last noted level.
        writeControlValues(mixer, control,
                           [&saved](DWORD ch) { return saved.levels[ch < saved.count ? ch : saved.count - 1]; });
    });
}
