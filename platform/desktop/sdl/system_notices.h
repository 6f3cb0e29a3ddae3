// The system's notices that become the program's window messages:
// - the monitors powering down (the display server's monitorPower()):
//   WM_SYSCOMMAND SC_MONITORPOWER;
// - the system going to sleep (login manager, linux/logind_sleep_notice.h):
//   WM_POWERBROADCAST PBT_APMSUSPEND.
// A program that hears none of the user (drawing into a window another
// program gave) gets neither: the sleep notice is taken in and left to the
// window's owner. Without a display only the sleep notice is heard.
//
// Contract: take() on the main thread, from every events pump.
#pragma once

#include "desktop/linux/logind_sleep_notice.h"

namespace platform::desktop {

class SystemNotices {
public:
    void take(bool heard);

private:
    SleepNotice sleepNotice_;
};

}  // namespace platform::desktop
