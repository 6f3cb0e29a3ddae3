// Shared pieces of the media tests: fixtures on the sim drive, an opened AVI
// stream that releases itself, and reading a decoded frame's number.
#pragma once

#include <windows.h>

#include <string>

#include "sim/sim_machine.h"

namespace media_test {

// Copies a host file onto drive C: of the sim machine as C:\media\<name> and
// returns that Windows path.
std::string placeOnDrive(platform::sim::SimMachine& sim, const std::string& hostFile, const std::string& name);

// AVIFileInit, AVIFileOpenA and AVIFileGetStream of the first stream of a
// type; the destructor releases what was opened and calls AVIFileExit.
struct OpenedStream {
    OpenedStream(const std::string& windowsPath, DWORD type);
    ~OpenedStream();
    OpenedStream(const OpenedStream&) = delete;
    OpenedStream& operator=(const OpenedStream&) = delete;

    HRESULT openResult = E_FAIL;
    HRESULT streamResult = E_FAIL;
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
};

// A video layout the frame tests play: a generator fixture and its frame count.
struct StreamLayout {
    const char* name;
    const char* fixture;
    int frames;
};

// The number a numbered fixture's frame shows, from a packed 24-bit DIB; -1
// when unreadable or not a 24-bit DIB.
int frameNumberOf(const void* packedDib);

}  // namespace media_test
