#include "desktop/sdl/system_notices.h"

#include "desktop/sdl/sdl_context.h"
#include "desktop/server/display_server.h"
#include "user/input.h"

namespace platform::desktop {

void SystemNotices::take(bool heard) {
    if (!heard) {
        sleepNotice_.poll();  // taken in, and left to the window's owner
        return;
    }
    if (auto state = displayServer().monitorPower()) user::postSysCommand(SC_MONITORPOWER, *state);
    if (sleepNotice_.poll()) user::postPowerBroadcast(PBT_APMSUSPEND);
}

}  // namespace platform::desktop
