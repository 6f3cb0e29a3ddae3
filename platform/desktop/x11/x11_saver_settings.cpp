// The X server's own saver settings (settings/settings_server.h): its
// screen-saver timeout (XGetScreenSaver / XSetScreenSaver) and, where the
// server has DPMS, the monitor power-off flag and timeout.
#include "desktop/server/backend.h"
#include "desktop/x11/x11_connection_loss.h"
#include "desktop/x11/x11_request_errors.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>

namespace platform::desktop {

namespace {

// Reads and writes the X server's values on the spot and caches none, so a change by another
// client shows at the next get(). Whether DPMS is usable is found out once, when the connection is
// opened, and holds() answers from that flag. Writes go through serverTakes(), so a refusal comes
// back as false. The object owns its connection and closes it at the end.
class X11SaverSettings final : public SettingsServer {
public:
    X11SaverSettings(Display* display, bool dpms) : display_(display), dpms_(dpms) {}
    ~X11SaverSettings() override { XCloseDisplay(display_); }

    bool holds(SystemSetting which) const override {
        if (which == SystemSetting::ScreenSaveTimeout) return true;
        return dpms_ && (which == SystemSetting::PowerOffActive || which == SystemSetting::PowerOffTimeout);
    }

    bool get(SystemSetting which, int& value) override {
        switch (which) {
        case SystemSetting::ScreenSaveTimeout: {
            int timeout, interval, blanking, exposures;
            XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
            value = timeout;
            return true;
        }
        case SystemSetting::PowerOffActive: {
            CARD16 level;
            BOOL enabled;
            // On failure `value` is left as the caller had it.
            if (!DPMSInfo(display_, &level, &enabled)) return false;
            value = enabled ? 1 : 0;
            return true;
        }
        case SystemSetting::PowerOffTimeout: {
            CARD16 standby, suspend, off;
            if (!DPMSGetTimeouts(display_, &standby, &suspend, &off)) return false;
            value = off;
            return true;
        }
        default:
            return false;
        }
    }

    bool set(SystemSetting which, int value) override {
        switch (which) {
        case SystemSetting::ScreenSaveTimeout: {
            // Zero turns the saver off; a negative timeout is refused here because X takes -1 as
            // "restore the default".
            if (value < 0 || value > 32767) return false;
            int timeout, interval, blanking, exposures;
            // XSetScreenSaver sets all four values together, so the other three are read first and
            // handed back unchanged.
            XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
            return serverTakes(display_, [&] { XSetScreenSaver(display_, value, interval, blanking, exposures); });
        }
        case SystemSetting::PowerOffActive:
            return serverTakes(display_, [&] { value ? DPMSEnable(display_) : DPMSDisable(display_); });
        case SystemSetting::PowerOffTimeout:
            return setPowerOffTimeout(value);
        default:
            return false;
        }
    }

private:
    bool setPowerOffTimeout(int value) {
        // The range of a CARD16: without this check 65536 would wrap to 0 in the cast below, which
        // switches the power-off stage off.
        if (value < 0 || value > 65535) return false;
        CARD16 standby, suspend, off;
        if (!DPMSGetTimeouts(display_, &standby, &suspend, &off)) return false;
        // DPMS wants standby <= suspend <= off among the non-zero ones, so
        // the earlier stages move forward when power-off comes sooner.
        off = static_cast<CARD16>(value);
        if (off && suspend > off) suspend = off;
        // A zero stage is disabled and sets no limit, so standby is held to suspend, or to off
        // when suspend is 0. With 600/900/1200 and a new value of 300, suspend drops to 300, then
        // standby to 300.
        const CARD16 limit = suspend ? suspend : off;
        if (limit && standby > limit) standby = limit;
        return serverTakes(display_, [&] { DPMSSetTimeouts(display_, standby, suspend, off); });
    }

    Display* display_;
    bool dpms_;
};

}  // namespace

std::unique_ptr<SettingsServer> openX11SaverSettings() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    keepRunningOnLoss(display);
    int event, error;
    // DPMSCapable is asked only once the extension is known to be there; if either says no, just
    // the screen-saver timeout is held.
    const bool dpms = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    return std::make_unique<X11SaverSettings>(display, dpms);
}

}  // namespace platform::desktop
