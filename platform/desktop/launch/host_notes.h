// What the desktop host says around the program for a user at a terminal.
// The program's own command line, exit codes and messages stay as they are;
// these only add lines.
//
//   answerHelp     `mireval --help`, exactly that one argument, answered before
//                  the program sees its command line: the switches, the
//                  environment variables that matter and where the machine
//                  is, on standard output; the host then exits with 0.
//   noteCommandLine  before the program runs, one line on standard error
//                  when the line holds no switch the program knows (it will
//                  exit with 255 and show nothing), or when it asks for a run
//                  (/s, /r) and the machine has no screen saver installed yet
//                  (it will show that its settings cannot be read).
//
// Both run on the main thread; noteCommandLine after the machine is set up
// (it reads the machine's system.ini).
#pragma once

#include <string>

namespace platform::desktop {

bool answerHelp(int argc, char** argv, const std::string& machineFolder);

void noteCommandLine(const std::string& commandLine, const std::string& machineFolder);

// The switch letter the program takes from a command line, as it finds it
// (after the first "/", else the first "-"), lower case; 0 for none.
char switchLetter(const std::string& commandLine);

}  // namespace platform::desktop
