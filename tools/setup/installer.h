// Installing the product into the current machine, as its setup program
// would on Windows, through the machine's own calls where it has them.
//
// What an install leaves (a repeat refreshes all of it):
//   C:\WINDOWS\Mireval 2.scr                                 the program
//   C:\Program Files\Lirapix\Screen Savers\Mireval 2\        every media file
//   HKLM SOFTWARE\Lirapix\Screen Savers\Mireval 2            "Media path", "Sound volume",
//                                                            "Wait time", "Version"
//   HKCU ...\Explorer\Shell Folders "Programs"               C:\WINDOWS\Start Menu\Programs
//                                                            unless the machine names another
//   <Programs>\Lirapix\Screen Savers\Mireval 2\              two readable shortcut files
//   HKLM SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Mireval 2
//                                                            "DisplayName", "UninstallString"
//   system.ini [boot] SCRNSAVE.EXE                           the program's short path
// and it takes back a pending self-deletion left by an earlier uninstall.
#pragma once

#include <string>

namespace setup {

struct InstallSource {
    std::string programHostPath;  // the built saver
    std::string mediaHostFolder;  // its .dat files
};

// On failure, error says what went wrong and the install stops there.
bool install(const InstallSource& source, std::string& error);

// The host path of the installed program; false when it is not installed.
bool installedProgram(std::string& hostPath, std::string& error);

}  // namespace setup
