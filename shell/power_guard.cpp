#include "shell/power_guard.h"

#include <windows.h>

namespace {

// The value of a SystemParametersInfoA query, or the fallback when it fails.
int readSystemParameter(UINT action, int fallback) {
    int value = 0;
    if (!SystemParametersInfoA(action, 0, &value, 0)) return fallback;
    return value;
}

}  // namespace

bool powerOffFirst() {
    bool powerOffActive = readSystemParameter(SPI_GETPOWEROFFACTIVE, 0) != 0;
    int screenSaveTimeout = readSystemParameter(SPI_GETSCREENSAVETIMEOUT, 0);
    int powerOffTimeout = readSystemParameter(SPI_GETPOWEROFFTIMEOUT, 0);
    return powerOffActive && powerOffTimeout <= screenSaveTimeout;
}
