// Sleep and the tick counts: all from the host clock.
#include "core/machine.h"
#include "win/kernel.h"

namespace {
platform::HostClock& hostClock() { return *platform::machine().host().clock; }
}  // namespace

void WINAPI Sleep(DWORD milliseconds) { hostClock().sleep(milliseconds); }
DWORD WINAPI GetTickCount() { return hostClock().milliseconds(); }
DWORD WINAPI timeGetTime() { return hostClock().milliseconds(); }
