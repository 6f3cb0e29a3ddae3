// SystemParametersInfoA: the screen-saver and monitor power-off settings.
//
// GET actions write the value to *pvParam as an int (timeouts, in seconds)
// or a BOOL (active flags); SET actions take the value in uiParam. The
// values live with the host (see core/host/system_settings.h), which keeps
// them for good whatever fWinIni says; SPIF_SENDWININICHANGE has no one to
// tell. A value the host cannot read or store fails with ERROR_NOT_SUPPORTED,
// an unknown action or a null pvParam with ERROR_INVALID_PARAMETER.
#pragma once

#include "win/types.h"

#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif

#define SPI_GETSCREENSAVETIMEOUT 0x000E
#define SPI_SETSCREENSAVETIMEOUT 0x000F
#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_SETSCREENSAVEACTIVE 0x0011
#define SPI_GETPOWEROFFTIMEOUT 0x0050
#define SPI_SETPOWEROFFTIMEOUT 0x0052
#define SPI_GETPOWEROFFACTIVE 0x0054
#define SPI_SETPOWEROFFACTIVE 0x0056

#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDWININICHANGE 0x0002
#define SPIF_SENDCHANGE SPIF_SENDWININICHANGE

BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT fWinIni);
