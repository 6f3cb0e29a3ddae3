// mireval-setup: installs the product into a machine (the folder named by
// $MIREVAL_MACHINE, else the default machine folder), or tells where the
// installed program lies.
//
//   mireval-setup --program PATH --media DIR   install, or repair an install (the folder
//                                              is checked first)
//   mireval-setup --program PATH --video FILE|DIR [--video ...] [--sound FILE] [--fit pad|crop]
//                                              install with the user's own videos, converted
//                                              into one loop
//   mireval-setup --print-program              print the installed program's host path
//   ... --autostart [--starter PATH]           with an install: also the idle starter
//                                              (PATH, else mireval-starter beside this
//                                              program) as an XDG autostart entry
//   mireval-setup --logon                      run the machine's logon (its RunOnce
//                                              commands) by hand
//   mireval-setup --monitors all|primary       which monitors show the picture (the
//                                              others black); alone or with an install
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "autostart.h"
#include "desktop/linux/standard_streams.h"
#include "desktop/sdl/desktop_machine.h"
#include "desktop/settings/monitor_choice.h"
#include "installer.h"
#include "logon/logon.h"
#include "media_folder_check.h"
#include "user_video_install.h"

namespace {

// Prints the problem, unless it is null, and then the accepted forms to stderr. It returns 2 so
// that main can end a bad command line with one return; --help discards that value and ends with
// 0.
int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "mireval-setup: %s\n", problem);
    std::fprintf(stderr,
                 "usage: mireval-setup --program PATH_TO_MIREVAL --media DIR_WITH_DAT_FILES\n"
                 "       mireval-setup --program PATH --video FILE|DIR [--video ...] [--sound FILE] [--fit pad|crop]\n"
                 "       mireval-setup --program PATH --media DIR --autostart [--starter PATH]\n"
                 "       mireval-setup --print-program\n"
                 "       mireval-setup --logon\n"
                 "       mireval-setup --monitors all|primary (alone or with an install)\n"
                 "The machine is the folder $MIREVAL_MACHINE, else %s.\n",
                 platform::desktop::defaultMachineFolder().c_str());
    return 2;
}

}  // namespace

// Reads the options, refuses combinations that do not go together, and only then prepares the
// machine folder and does what was asked, so a bad command line leaves the machine untouched. The
// status is 0 on success, 1 when the work fails, 2 for a bad command line and 128 plus the signal
// for a stopped conversion.
int main(int argc, char** argv) {
    // Comes before anything below opens a file: POSIX gives a new file the lowest free descriptor,
    // so with stdout or stderr closed by the caller, messages could end up in a file opened later.
    platform::desktop::reopenClosedStandardStreams();
    setup::InstallSource source;
    bool printProgram = false;
    bool autostart = false;
    bool logon = false;
    std::string starter = setup::starterBesideSetup();
    setup::UserMedia userMedia;
    std::string fit = "pad";
    std::optional<platform::desktop::MonitorChoice> monitors;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that wants a value but stands last fails its hasValue test and falls through
        // to the final else, hence the wording "unknown or incomplete".
        const bool hasValue = i + 1 < argc;
        if (option == "--program" && hasValue) source.programHostPath = argv[++i];
        else if (option == "--media" && hasValue) source.mediaHostFolder = argv[++i];
        else if (option == "--print-program") printProgram = true;
        else if (option == "--autostart") autostart = true;
        else if (option == "--starter" && hasValue) starter = argv[++i];
        else if (option == "--logon") logon = true;
        else if (option == "--video" && hasValue) userMedia.videos.push_back(argv[++i]);
        else if (option == "--sound" && hasValue) userMedia.sound = argv[++i];
        else if (option == "--fit" && hasValue) fit = argv[++i];
        else if (option == "--monitors" && hasValue) {
            // The assignment is the test: an empty result means the word was refused. By then i
            // has moved on to the value, so argv[i] below quotes the word itself.
            if (!(monitors = platform::desktop::parseMonitorChoice(argv[++i])))
                return usage(("--monitors takes all or primary, not " + std::string(argv[i])).c_str());
        }
        else if (option == "--help" || option == "-h") return usage(nullptr), 0;
        else return usage(("unknown or incomplete option " + option).c_str());
    }
    const bool ownVideo = !userMedia.videos.empty();
    if (ownVideo && !source.mediaHostFolder.empty()) return usage("give either --media or --video");
    if (!userMedia.sound.empty() && !ownVideo) return usage("--sound comes with --video");
    // Runs with the default "pad" as well, so userMedia.fit is set either way, and a wrong --fit
    // is refused even without a --video.
    if (!setup::parseFit(fit, userMedia.fit)) return usage("--fit wants pad or crop");
    if (ownVideo) source.mediaHostFolder = userMedia.videos.front();  // for the checks below; the conversion makes the folder
    // Half an install counts as one, so that --program alone gets past the next tests and is
    // answered by the message that both parts are needed.
    const bool installing = !source.programHostPath.empty() || !source.mediaHostFolder.empty();
    if (logon && (installing || printProgram || autostart || monitors)) return usage("--logon goes alone");
    if (autostart && !installing) return usage("--autostart comes with an install");
    if (monitors && printProgram) return usage("--monitors goes alone or with an install");
    // Equality refuses two cases at once: neither action given (false, false) and both given
    // (true, true). --logon and --monitors are exempt because the checks above have settled what
    // may stand beside them.
    if (!logon && !monitors && printProgram == installing)
        return usage("give either --program and --media, --print-program, --monitors, or --logon");
    if (installing && (source.programHostPath.empty() || source.mediaHostFolder.empty()))
        return usage("an install needs both --program and --media");

    const std::string folder = platform::desktop::defaultMachineFolder();
    std::string why;
    if (!platform::desktop::prepareMachineFolder(folder, why)) {
        std::fprintf(stderr, "mireval-setup: no machine in %s: %s\n", folder.c_str(), why.c_str());
        return 1;
    }
    platform::desktop::DesktopMachine desktop(folder);
    std::string error, hostPath;
    if (logon) {
        const platform::LogonReport report = platform::runLogon();
        std::printf("logon: ran %zu RunOnce command(s), left %zu alone\n", report.ran.size(), report.leftAlone.size());
        // As the starter's logon does, once the product is gone.
        if (!setup::installedProgram(hostPath, error))
            for (const std::string& path : setup::removeStarter(desktop.folder()))
                std::printf("logon: the product is uninstalled; removed %s\n", path.c_str());
        return 0;
    }
    // Stored before any install begins, so the choice stays if the install then fails. With an
    // install, control goes on below; alone it ends here.
    if (monitors) {
        if (!platform::desktop::storeMonitorChoice(desktop.folder(), *monitors, error)) {
            std::fprintf(stderr, "mireval-setup: the monitor choice is not stored: %s\n", error.c_str());
            return 1;
        }
        std::printf("monitors: %s\n", platform::desktop::monitorChoiceName(*monitors));
        if (!installing) return 0;
    }
    if (printProgram) {
        if (!setup::installedProgram(hostPath, error)) {
            std::fprintf(stderr, "mireval-setup: %s\n", error.c_str());
            return 1;
        }
        // stdout gets only the path, so that a script can capture it; --monitors, which prints a
        // line there too, was refused beside --print-program above.
        std::printf("%s\n", hostPath.c_str());
        return 0;
    }
    if (ownVideo) {
        // Stopped and BadInput end here with messages of their own, while Failed only leaves its
        // error for the common test below, where setup::install is skipped for this path.
        const setup::UserVideoResult result = setup::installUserVideo(source, userMedia, desktop.folder());
        if (result.outcome == setup::UserVideoInstall::Stopped) {
            std::fprintf(stderr, "mireval-setup: stopped during the conversion; nothing was changed\n");
            // The shell's convention for a program ended by a signal: SIGINT (2) gives 130,
            // SIGTERM (15) gives 143.
            return 128 + result.signal;
        }
        if (result.outcome == setup::UserVideoInstall::BadInput) {
            std::fprintf(stderr, "mireval-setup: %s\n", result.error.c_str());
            return 1;
        }
        if (result.outcome == setup::UserVideoInstall::Failed) error = result.error;
    } else if (!setup::checkMediaFolder(source.mediaHostFolder, error)) {
        std::fprintf(stderr, "mireval-setup: not installed: %s\n", error.c_str());
        return 1;
    }
    // The order matters. An error left by the video install ends it first; a media folder is
    // installed here; then either kind must show an installed program, which also gives hostPath
    // for the message below.
    if (!error.empty() || (!ownVideo && !setup::install(source, error)) || !setup::installedProgram(hostPath, error)) {
        std::fprintf(stderr, "mireval-setup: install failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("Mireval 2 is installed in the machine %s\nprogram: %s\n", desktop.folder().c_str(), hostPath.c_str());
    std::string entry;
    // The product is already installed at this point, so a failure here gives status 1 but leaves
    // the install in place.
    if (autostart && !setup::installStarter(starter, desktop.folder(), entry, error)) {
        std::fprintf(stderr, "mireval-setup: the idle starter is not installed: %s\n", error.c_str());
        return 1;
    }
    if (autostart) std::printf("idle starter: %s\n", entry.c_str());
    return 0;
}
