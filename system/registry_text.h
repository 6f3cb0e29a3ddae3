// Reading a text value of the registry into a fixed buffer.
#pragma once

#include <windows.h>

// A text value into a buffer of `size` bytes, terminated whether or not the
// stored data carries its terminator; false when missing or too long.
bool queryText(HKEY opened, const char* name, char* text, DWORD size);
