// The self-uninstall run at the very end of a session when it was chosen.
#pragma once

// Removes the media, the settings, the Start-menu folder and the uninstall
// entry, and schedules the program's deletion. The self-uninstall joins here later.
void uninstall();
