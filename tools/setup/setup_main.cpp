// mireval-setup: installs the product into a machine (the folder named by
// $MIREVAL_MACHINE, else the default machine folder), or tells where the
// installed program lies.
//
//   mireval-setup --program PATH --media DIR   install, or repair an install
//   mireval-setup --print-program              print the installed program's host path
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/sdl/desktop_machine.h"
#include "installer.h"

namespace {

int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "mireval-setup: %s\n", problem);
    std::fprintf(stderr,
                 "usage: mireval-setup --program PATH_TO_MIREVAL --media DIR_WITH_DAT_FILES\n"
                 "       mireval-setup --print-program\n"
                 "The machine is the folder $MIREVAL_MACHINE, else %s.\n",
                 platform::desktop::defaultMachineFolder().c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setup::InstallSource source;
    bool printProgram = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--program" && hasValue) source.programHostPath = argv[++i];
        else if (option == "--media" && hasValue) source.mediaHostFolder = argv[++i];
        else if (option == "--print-program") printProgram = true;
        else if (option == "--help" || option == "-h") return usage(nullptr), 0;
        else return usage(("unknown or incomplete option " + option).c_str());
    }
    const bool installing = !source.programHostPath.empty() || !source.mediaHostFolder.empty();
    if (printProgram == installing) return usage("give either --program and --media, or --print-program");
    if (installing && (source.programHostPath.empty() || source.mediaHostFolder.empty()))
        return usage("an install needs both --program and --media");

    platform::desktop::DesktopMachine desktop;
    std::string error, hostPath;
    if (printProgram) {
        if (!setup::installedProgram(hostPath, error)) {
            std::fprintf(stderr, "mireval-setup: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", hostPath.c_str());
        return 0;
    }
    if (!setup::install(source, error) || !setup::installedProgram(hostPath, error)) {
        std::fprintf(stderr, "mireval-setup: install failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("Mireval 2 is installed in the machine %s\nprogram: %s\n", desktop.folder().c_str(), hostPath.c_str());
    return 0;
}
