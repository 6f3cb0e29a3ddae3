// The self-uninstall, run at the very end of a session when it was chosen
// (by the menu or the uninstall switch). It shows nothing; each step goes on
// whatever the steps before it did, except where a stop is stated.
#pragma once

// Removes the media folder, the settings values, the Start-menu folder, the
// "system.ini" entry and the uninstall entry, schedules the program file's
// deletion at the next logon and marks the product as uninstalled. Without
// a media path it finishes an uninstall that was cut off after the media
// path went ("Version" not yet "-1", or the mark written but the uninstall
// entry or the Start-menu folder still there): every step but the media
// folder's; otherwise (never installed, or fully uninstalled) it changes
// nothing.
void uninstall();

// True when the folder is the product's own: its path ends in the folders
// Lirapix, Screen Savers and Mireval 2, ignoring case. The only folders the
// uninstall clears.
bool isProductFolder(const char* folder);
// Deletes every file in the folder (not its sub-folders), then removes the
// folder and up to two of its parents where they are empty. The current
// directory ends three levels above the folder. Any folder but the
// product's own is left untouched.
void clearFolder(const char* folder);
// Deletes the "system.ini" entry, registers the run-once deletion of the
// installed program file (when it is there) and writes "Version" = "-1".
void scheduleProgramDeletion(const char* settingsKey);
// Deletes the product's entry in the list of installed programs.
void removeUninstallEntry(const char* productName);
