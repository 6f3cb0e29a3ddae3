// The screen saver's settings in the registry: one key under
// HKEY_LOCAL_MACHINE, written by the installer, read at each start, updated
// at each end. Every operation opens the key, does its work and closes it;
// each answers true or false and shows nothing. None of the values has a
// built-in default, except "Version", which reads as "-1" when missing.
#pragma once

#include <windows.h>

constexpr int mediaPathSize = MAX_PATH + 1;
constexpr int versionSize = 64;

struct SaverSettings {
    char mediaPath[mediaPathSize];  // folder of the media files
    LONG soundVolume;               // 0 (silent) to 10000 (full), used as read
    DWORD waitTime;                 // minutes, used as read
    char version[versionSize];      // "-1" once uninstalled
};

// "Media path" into the buffer (at most `size` bytes, terminator included).
bool readMediaPath(const char* key, char* mediaPath, DWORD size);
// The wait time by the read rule: the system's screen-saver timeout in whole
// minutes; only when the system cannot say, the stored "Wait time". A
// failure leaves the variable as it was.
bool readWaitTime(const char* key, DWORD* waitTime);
// The wait time by the read rule, then "Sound volume". A failure on the way
// leaves what was already filled in.
bool readSettings(const char* key, DWORD* waitTime, LONG* soundVolume);
// "Sound volume", then "Wait time"; stops at the first failure.
bool saveSettings(const char* key, LONG soundVolume, DWORD waitTime);
// "Version" as text without its terminator.
bool writeVersion(const char* key, const char* version);
// "Version" into the buffer, terminated whatever the stored length. A failed
// query gives "-1" and false; a key that does not open gives "" and false.
bool readVersion(const char* key, char* version, DWORD size);
// Deletes "Media path", "Sound volume" and "Wait time", each regardless of
// the others; true as soon as the key opened.
bool deleteSettings(const char* key);
