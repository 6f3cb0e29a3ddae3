/*
 * Routes each read or write of a setting either to the X server or to a small text file. get() and
 * set() take the lock, ask xServer() for a connection that is tried at most once, and fall through
 * to fileGet() or fileSet() when X has no place for the setting. Those two rely on loadFile(),
 * which reads the file once and keeps its numbers in fileValues_. Changes sent to X go through
 * XServer::run(), which turns X's late error reports into a plain yes or no.
 */
#include "desktop/desktop_system_settings.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "desktop/desktop_store.h"
#include "registry/text_lines.h"

namespace platform::desktop {

namespace {

struct SettingName {
    SystemSetting setting;
    const char* name;
    int fresh;  // a fresh machine's value
};

// Serves both directions: loadFile() looks names up here and takes the fresh values for lines the
// file lacks, and fileSet() writes one line per entry in this order.
constexpr SettingName settingNames[] = {
    {SystemSetting::ScreenSaveTimeout, "ScreenSaveTimeout", 600},
    {SystemSetting::ScreenSaveActive, "ScreenSaveActive", 1},
    {SystemSetting::PowerOffActive, "PowerOffActive", 0},
    {SystemSetting::PowerOffTimeout, "PowerOffTimeout", 1200},
};

// X reports request errors asynchronously through one process-wide handler;
// the settings calls install this one around their requests and look at the
// flag after a round trip.
std::atomic<bool> xRequestFailed{false};
// Xlib's default handler would end the process on a request error; this one only records it. Xlib
// ignores the returned value.
int noteXError(Display*, XErrorEvent*) {
    xRequestFailed = true;
    return 0;
}

// Accepts a whole decimal number that fits an int and leaves value alone otherwise: "-5" passes,
// "600x" fails because strtol stops at the x. Empty text needs its own test, since strtol would
// stop at the terminator and look like a valid 0.
bool parseNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (*end || number < -2147483647L - 1 || number > 2147483647L) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

struct DesktopSystemSettings::XServer {
    Display* display = nullptr;
    bool dpms = false;

    // Runs requests and says whether the server took them.
    template <class Requests>
    bool run(Requests&& requests) {
        xRequestFailed = false;
        auto previous = XSetErrorHandler(noteXError);
        requests();
        // Waits until the server has handled the requests, so that their errors arrive while
        // noteXError is still installed. Restoring the old handler before this would send them
        // there instead.
        XSync(display, False);
        XSetErrorHandler(previous);
        return !xRequestFailed;
    }
};

DesktopSystemSettings::DesktopSystemSettings(const std::string& machineFolder, XServerUse use)
    : path_(machineFolder + "/system-settings.txt"), use_(use) {}

DesktopSystemSettings::~DesktopSystemSettings() {
    if (x_ && x_->display) XCloseDisplay(x_->display);
    delete x_;
}

// Answers whether the file's values may be used. The outcome of the first call is kept for the
// life of the object, so a damaged file is reported once and refused from then on. A missing file
// is no failure: the fresh values stand.
bool DesktopSystemSettings::loadFile() {
    if (fileLoaded_) return !fileDamaged_;
    fileLoaded_ = true;
    for (const auto& entry : settingNames) fileValues_[entry.setting] = entry.fresh;
    std::string text;
    bool missing;
    if (!readWholeFile(path_, text, missing)) {
        if (missing) return true;
        std::fprintf(stderr, "mireval: cannot read the system settings file %s; it is left as it is\n", path_.c_str());
        fileDamaged_ = true;
        return false;
    }
    int number = 0;
    for (const std::string& line : splitLines(text)) {
        ++number;
        if (line.empty() || line[0] == ';') continue;
        const size_t equals = line.find('=');
        const SettingName* known = nullptr;
        // The whole part before the equals sign must match: "PowerOffActive=1" is known,
        // "PowerOff=1" is not. A line without an equals sign matches nothing and so counts as
        // damage.
        for (const auto& entry : settingNames)
            if (equals != std::string::npos && line.compare(0, equals, entry.name) == 0) known = &entry;
        int value;
        // The test of known comes first because it also proves that an equals sign was found,
        // which the substr() needs.
        if (!known || !parseNumber(line.substr(equals + 1), value)) {
            std::fprintf(stderr,
                         "mireval: the system settings file %s is damaged at line %d; it is left as it is and "
                         "its settings cannot be used until it is repaired or removed\n",
                         path_.c_str(), number);
            fileDamaged_ = true;
            return false;
        }
        // When a name appears twice, the later line wins.
        fileValues_[known->setting] = value;
    }
    return true;
}

bool DesktopSystemSettings::fileGet(SystemSetting which, int& value) {
    if (!loadFile()) return false;
    value = fileValues_[which];
    return true;
}

bool DesktopSystemSettings::fileSet(SystemSetting which, int value) {
    if (!loadFile()) return false;
    // Works on a copy, so that a failed write leaves the remembered values equal to what the file
    // holds. The file is rebuilt from the table, so comment lines added by hand are not kept.
    std::map<SystemSetting, int> next = fileValues_;
    next[which] = value;
    std::string text = "; System settings of this machine that the X server does not hold.\n";
    for (const auto& entry : settingNames) text += std::string(entry.name) + "=" + std::to_string(next[entry.setting]) + "\n";
    if (!writeFileAtomically(path_, text)) return false;
    fileValues_ = next;
    return true;
}

DesktopSystemSettings::XServer* DesktopSystemSettings::xServer() {
    if (use_ == XServerUse::Never) return nullptr;
    if (!xTried_) {
        // Set before the attempt, so a failure is remembered as well and later calls go straight
        // to the file.
        xTried_ = true;
        const char* name = std::getenv("DISPLAY");
        Display* display = name && *name ? XOpenDisplay(nullptr) : nullptr;
        if (display) {
            x_ = new XServer{display};
            int event, error;
            // The extension can be present on a display that cannot power down, so both answers
            // are needed before DPMS is used.
            x_->dpms = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
        }
    }
    return x_;
}

bool DesktopSystemSettings::get(SystemSetting which, int& value) {
    std::lock_guard<std::mutex> guard(lock_);
    XServer* x = xServer();
    if (x && which == SystemSetting::ScreenSaveTimeout) {
        int timeout, interval, blanking, exposures;
        XGetScreenSaver(x->display, &timeout, &interval, &blanking, &exposures);
        value = timeout;
        return true;
    }
    if (x && x->dpms && which == SystemSetting::PowerOffActive) {
        CARD16 level;
        BOOL enabled;
        // A failed DPMS query is reported as a failure; the file is not consulted, as it does not
        // hold the value in use.
        if (!DPMSInfo(x->display, &level, &enabled)) return false;
        value = enabled ? 1 : 0;
        return true;
    }
    if (x && x->dpms && which == SystemSetting::PowerOffTimeout) {
        CARD16 standby, suspend, off;
        if (!DPMSGetTimeouts(x->display, &standby, &suspend, &off)) return false;
        value = off;
        return true;
    }
    return fileGet(which, value);
}

bool DesktopSystemSettings::set(SystemSetting which, int value) {
    std::lock_guard<std::mutex> guard(lock_);
    XServer* x = xServer();
    if (x && which == SystemSetting::ScreenSaveTimeout) {
        // Keeps the value within the signed 16 bits of the X request. Negative values must stop
        // here because XSetScreenSaver takes -1 as "restore the default".
        if (value < 0 || value > 32767) return false;
        int timeout, interval, blanking, exposures;
        // XSetScreenSaver sets all four parameters at once, so the other three are read first and
        // passed back unchanged.
        XGetScreenSaver(x->display, &timeout, &interval, &blanking, &exposures);
        return x->run([&] { XSetScreenSaver(x->display, value, interval, blanking, exposures); });
    }
    if (x && x->dpms && which == SystemSetting::PowerOffActive)
        return x->run([&] { value ? DPMSEnable(x->display) : DPMSDisable(x->display); });
    if (x && x->dpms && which == SystemSetting::PowerOffTimeout) {
        // DPMS timeouts are 16-bit unsigned, so a larger value would wrap in the cast below.
        if (value < 0 || value > 65535) return false;
        CARD16 standby, suspend, off;
        if (!DPMSGetTimeouts(x->display, &standby, &suspend, &off)) return false;
        // DPMS wants standby <= suspend <= off among the non-zero ones, so
        // the earlier stages move forward when power-off comes sooner.
        off = static_cast<CARD16>(value);
        // With stages 600, 900, 1200 and a new value of 300, suspend drops to 300 and then standby
        // does too. A new value of 0 switches this stage off and leaves 600 and 900 alone.
        if (off && suspend > off) suspend = off;
        // A suspend of 0 is a disabled stage and sets no bound, so standby is then measured
        // against off.
        const CARD16 limit = suspend ? suspend : off;
        if (limit && standby > limit) standby = limit;
        return x->run([&] { DPMSSetTimeouts(x->display, standby, suspend, off); });
    }
    return fileSet(which, value);
}

}  // namespace platform::desktop
