// The program's entry point: the run mode, the configure dialog, the power
// guard, and the session inside the one handler that catches everything.
#include <windows.h>

#include <cstdlib>

#include "shell/configure_dialog.h"
#include "shell/display_properties.h"
#include "shell/power_guard.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/session.h"
#include "support/log_writer.h"

namespace {

// Switches u and r each turn into Run with their flag; every later decision
// sees only None, Configure, Preview or Run.
RunMode applySwitchFlags(RunMode mode) {
    if (mode == RunMode::Uninstall) {
        runState.uninstallMode = true;
        return RunMode::Run;
    }
    if (mode == RunMode::RunUnguarded) {
        runState.unguarded = true;
        return RunMode::Run;
    }
    return mode;
}

// An open Display Properties dialog lets the screen saver run whatever the
// power settings are.
bool guardRefuses() {
    if (runState.uninstallMode || runState.unguarded) return false;
    return powerOffFirst() && !findDisplayProperties();
}

// An exception escaping the session ends the run quietly, with none of its
// closing steps, as a screen saver must not leave an error on the screen.
int runGuardedSession() {
    try {
        return runSession() == 0 ? 0 : -1;
    } catch (...) {
        return 0;
    }
}

int runProgram(HINSTANCE instance) {
    runState.instance = instance;
    RunMode mode = parseRunMode(GetCommandLineA());
    if (mode == RunMode::None) return -1;
    if (mode == RunMode::Configure) {
        runState.runMode = mode;
        showConfigureDialog();
        return 0;
    }
    mode = applySwitchFlags(mode);
    runState.runMode = mode;
    if (guardRefuses()) return -1;

    runState.session = createSaverSession();
    if (!runState.session) return -1;
    int exitCode = mode == RunMode::Run ? runGuardedSession() : 0;  // a preview draws nothing
    freeSaverSession(runState.session);
    runState.session = nullptr;
    return exitCode;
}

}  // namespace

// The diagnostic log is open for the whole run when MIREVAL_LOG names a file.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const char* logPath = std::getenv("MIREVAL_LOG");
    if (logPath && *logPath) openLog(logPath);
    int exitCode = runProgram(instance);
    closeLog();
    return exitCode;
}
