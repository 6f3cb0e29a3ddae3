// Files and folders on the machine's drive C:.
//
// Paths are Windows paths: "C:\...", "/" accepted as a separator, relative
// paths against the current directory, every component matched ignoring
// case, 8.3 aliases from GetShortPathNameA accepted anywhere. The calls set
// the last error as Windows does: ERROR_FILE_NOT_FOUND when the last
// component is missing, ERROR_PATH_NOT_FOUND when a folder on the way is.
// A host file without its owner's write permission is read-only.
#pragma once

#include "win/kernel.h"

#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// Fails with ERROR_ALREADY_EXISTS when the target exists. Moves folders too.
BOOL WINAPI MoveFileA(LPCSTR existingName, LPCSTR newName);
// With failIfExists, fails with ERROR_FILE_EXISTS when the target exists.
BOOL WINAPI CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);
// A folder or a read-only file is not deleted (ERROR_ACCESS_DENIED).
BOOL WINAPI DeleteFileA(LPCSTR fileName);

// Entries come in name order, ignoring case; a folder other than the root
// also lists "." and "..", as Windows does. cAlternateFileName holds the 8.3
// alias of a long name, else it is empty.
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindClose(HANDLE search);

// The current directory starts at "C:\".
BOOL WINAPI SetCurrentDirectoryA(LPCSTR path);
// Returns the length without terminator, or the size needed (terminator
// included) when the buffer is too small.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
// Fails with ERROR_DIR_NOT_EMPTY when the folder holds anything, and with
// ERROR_SHARING_VIOLATION for the current directory.
BOOL WINAPI RemoveDirectoryA(LPCSTR path);

// "C:\WINDOWS" and "C:\WINDOWS\SYSTEM"; same return rule as
// GetCurrentDirectoryA.
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);

DWORD WINAPI GetFileAttributesA(LPCSTR path);
// The 8.3 form of an existing path, e.g. "C:\PROGRA~1\LIRAPIX\SCREEN~1".
// Same return rule as GetCurrentDirectoryA; 0 with ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND when the path does not exist.
DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
