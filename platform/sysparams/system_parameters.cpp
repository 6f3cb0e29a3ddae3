// SystemParametersInfoA over the host's system settings.
#include "core/machine.h"
#include "win/sysparams.h"

using platform::SystemSetting;

namespace {

// Ties an SPI code to a host setting and a direction, so a setting that can be read and written
// has two rows.
struct Action {
    UINT code;
    SystemSetting setting;
    bool isSet;
};

constexpr Action actions[] = {
    {SPI_GETSCREENSAVETIMEOUT, SystemSetting::ScreenSaveTimeout, false},
    {SPI_SETSCREENSAVETIMEOUT, SystemSetting::ScreenSaveTimeout, true},
    {SPI_GETSCREENSAVEACTIVE, SystemSetting::ScreenSaveActive, false},
    {SPI_SETSCREENSAVEACTIVE, SystemSetting::ScreenSaveActive, true},
    {SPI_GETPOWEROFFTIMEOUT, SystemSetting::PowerOffTimeout, false},
    {SPI_SETPOWEROFFTIMEOUT, SystemSetting::PowerOffTimeout, true},
    {SPI_GETPOWEROFFACTIVE, SystemSetting::PowerOffActive, false},
    {SPI_SETPOWEROFFACTIVE, SystemSetting::PowerOffActive, true},
};

bool isFlag(SystemSetting setting) {
    return setting == SystemSetting::ScreenSaveActive || setting == SystemSetting::PowerOffActive;
}

// Returns FALSE so that a caller can set the error and return in one statement.
BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

// Looks the code up in the table, then either writes uiParam to the host or reads the host's value
// into pvParam. The last parameter is ignored.
BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT) {
    const Action* found = nullptr;
    for (const Action& candidate : actions)
        if (candidate.code == action) found = &candidate;
    if (!found) return fail(ERROR_INVALID_PARAMETER);

    platform::HostSystemSettings& settings = *platform::machine().host().systemSettings;
    if (found->isSet) {
        // Flags are stored as 0 or 1, whatever non-zero the caller passed.
        const int value = isFlag(found->setting) ? (uiParam != 0) : static_cast<int>(uiParam);
        // The value is checked after flags are reduced to 0 or 1, so a flag passed as 5 is judged
        // as 1. A refused value gives ERROR_INVALID_PARAMETER, a failed write ERROR_NOT_SUPPORTED.
        if (!settings.accepts(found->setting, value)) return fail(ERROR_INVALID_PARAMETER);
        return settings.set(found->setting, value) ? TRUE : fail(ERROR_NOT_SUPPORTED);
    }
    // Only reads need the pointer; the set actions above never look at it.
    if (!pvParam) return fail(ERROR_INVALID_PARAMETER);
    int value = 0;
    if (!settings.get(found->setting, value)) return fail(ERROR_NOT_SUPPORTED);
    *static_cast<int*>(pvParam) = value;
    return TRUE;
}
