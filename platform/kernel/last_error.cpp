/*
 * Keeps the Windows last-error code per host thread, starting at zero.
 */
#include "win/types.h"

namespace {
thread_local DWORD lastError = 0;
}

DWORD WINAPI GetLastError() { return lastError; }
void WINAPI SetLastError(DWORD error) { lastError = error; }
