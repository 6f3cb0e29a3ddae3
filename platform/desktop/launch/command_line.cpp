/*
 * Builds the command line and module path a Windows program sees from the host's executable path
 * and arguments. programLine finds the running executable and hands its path to programLineFor,
 * which maps it onto drive C:. Both results use that one mapped path.
 */
#include "desktop/launch/command_line.h"

#include <filesystem>

namespace platform::desktop {

ProgramLine programLine(int argc, char** argv, const std::string& machineFolder) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    if (error) self = std::filesystem::path(argc > 0 ? argv[0] : "mireval");
    return programLineFor(self.string(), argc, argv, machineFolder);
}

ProgramLine programLineFor(const std::string& programHostPath, int argc, char** argv,
                           const std::string& machineFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::weakly_canonical(programHostPath, error);
    const fs::path drive = fs::weakly_canonical(fs::path(machineFolder) / "drive_c", error);

    std::string windowsPath;
    const fs::path relative = self.lexically_relative(drive);
    // Outside the drive folder the relative path starts with "..", and "." is the folder itself.
    // With machine folder /m, /m/drive_c/WINDOWS/a.scr gives WINDOWS/a.scr and so
    // C:\WINDOWS\a.scr.
    if (!error && !relative.empty() && *relative.begin() != ".." && relative != ".") {
        windowsPath = "C:";
        for (const auto& part : relative) windowsPath.append("\\").append(part.string());
    } else {
        windowsPath = std::string("C:\\WINDOWS\\").append(self.filename().string());
    }

    ProgramLine line;
    line.modulePath = windowsPath;
    line.commandLine = "\"" + windowsPath + "\"";
    for (int i = 1; i < argc; ++i) line.commandLine += std::string(" ") + argv[i];
    return line;
}

}  // namespace platform::desktop
