/*
 * Writes messages for the terminal around a run of the program and leaves its command line
 * untouched. answerHelp() needs no machine, and its result tells the caller whether the request
 * was handled. noteCommandLine() takes the letter from switchLetter() and, for a run, looks for
 * the configured saver file on the machine's drive, so a machine must be current by then or
 * machine() aborts.
 */
#include "desktop/launch/host_notes.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "kernel/drive.h"

namespace platform::desktop {

namespace {

constexpr char switchList[] =
    "/s run the screen saver, /c settings, /p preview, /u uninstall, /r run without the power guard";

// Whether the machine's system.ini names a screen saver file that is there.
bool screenSaverInstalled() {
    char value[MAX_PATH + 1] = {};
    // The empty default makes a missing file, section or key come back as an empty value, which
    // counts as not installed without asking the drive.
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value, "system.ini");
    return value[0] && machine().service<Drive>().resolve(value).status == ResolvedPath::Status::Found;
}

}  // namespace

// A "/" anywhere in the line wins over every "-", even an earlier one: "-c /S" gives 's'. A line
// that ends in the marker, or has an unknown letter after it, gives 0.
char switchLetter(const std::string& commandLine) {
    size_t at = commandLine.find('/');
    if (at == std::string::npos) at = commandLine.find('-');
    if (at == std::string::npos || at + 1 >= commandLine.size()) return 0;
    // tolower() is undefined for a negative char, hence the cast to unsigned char first.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(commandLine[at + 1])));
    return std::strchr("cpsur", letter) && letter ? letter : 0;
}

bool answerHelp(int argc, char** argv, const std::string& machineFolder) {
    // With any further argument, as in "--help /s", the result is false and nothing is printed.
    if (argc != 2 || std::strcmp(argv[1], "--help") != 0) return false;
    std::printf(
        "usage: mireval /s | /c | /p | /u | /r   (or -s, -c, ...)\n"
        "  /s  run the screen saver (a key, a click or a mouse movement ends it; Space shows its menu)\n"
        "  /c  show the settings dialog\n"
        "  /p  preview request (draws nothing)\n"
        "  /u  uninstall\n"
        "  /r  run without the power-settings guard\n"
        "  -window-id ID  (this host's own) run the screen saver inside the window ID, decimal or 0x hex,\n"
        "                 that a screen-saver daemon or screen locker gives; it owns the input and ends it\n"
        "                 with SIGTERM\n"
        "The program plays what mireval-setup installed into the machine:\n"
        "  mireval-setup --program PATH_TO_MIREVAL --media DIR | --video FILE\n"
        "Environment:\n"
        "  MIREVAL_MACHINE     the machine folder (now %s)\n"
        "  DISPLAY             the X server to show the screen saver on\n"
        "  WAYLAND_DISPLAY     the Wayland compositor to show it on (a Wayland session)\n"
        "  XSCREENSAVER_WINDOW with /s: the window to run inside, as -window-id\n"
        "  SDL_AUDIODRIVER     the sound driver (e.g. disk, with SDL_DISKAUDIOFILE)\n"
        "  MIREVAL_DIALOGS     stderr: dialogs and messages on standard error, answered as Exit or Close\n"
        "  MIREVAL_LOG         a file on the machine's drive for the diagnostic log, e.g. C:\\WINDOWS\\mireval.log\n"
        "  MIREVAL_DEBUG       the program's debug lines on standard error\n"
        "  MIREVAL_RENDERER    gpu or cpu: how frames reach the screen\n"
        "  MIREVAL_MONITORS    all or primary: which monitors show the picture this run\n"
        "  MIREVAL_FRAME_DUMP  DIR[:N]: every Nth presented frame as PNG into DIR\n"
        "The README names a few more for measurements.\n",
        machineFolder.c_str());
    return true;
}

void noteCommandLine(const std::string& commandLine, const std::string& machineFolder) {
    const char letter = switchLetter(commandLine);
    if (letter == 0) {
        std::fprintf(stderr, "mireval: no switch it knows; the switches are %s (mireval --help says more)\n",
                     switchList);
        // Returning here keeps it to one note per start.
        return;
    }
    // The letter is tested first, so /c, /p and /u never read system.ini.
    if ((letter == 's' || letter == 'r') && !screenSaverInstalled())
        std::fprintf(stderr,
                     "mireval: no screen saver is installed in the machine %s yet; install it with mireval-setup "
                     "--program PATH_TO_MIREVAL --media DIR (or --video FILE)\n",
                     machineFolder.c_str());
}

}  // namespace platform::desktop
