/*
 * Lays out files straight on the host's file system and reads most results back through Win32
 * calls, so a test sees what the saver would see. hostPath() joins the two views, and the file
 * makers both go through it.
 */
#include "system/system_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kernel/drive.h"

namespace fs = std::filesystem;

// The path must start with a drive prefix of three characters, which is cut off unchecked:
// "C:\WINDOWS\ONE.TXT" becomes "/WINDOWS/ONE.TXT" under the drive's folder.
std::string SystemMachine::hostPath(const std::string& windowsPath) const {
    std::string relative = windowsPath.substr(3);
    for (char& c : relative)
        if (c == '\\') c = '/';
    return sim.driveFolder() + "/" + relative;
}

void SystemMachine::makeFolder(const std::string& windowsPath) { fs::create_directories(hostPath(windowsPath)); }

void SystemMachine::makeFile(const std::string& windowsPath, const std::string& content) {
    const fs::path path = hostPath(windowsPath);
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

bool SystemMachine::exists(const std::string& windowsPath) const {
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string SystemMachine::text(HKEY hive, const std::string& key, const std::string& name) const {
    auto value = registry.value(hive, key, name);
    if (!value) return "<none>";
    std::string out(value->data.begin(), value->data.end());
    // Strings may be stored with their closing zero; one is dropped so that the result compares
    // equal to plain text.
    if (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

std::string SystemMachine::saverEntry() const {
    char entry[MAX_PATH + 1];
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "<none>", entry, sizeof(entry), "system.ini");
    return entry;
}

std::string SystemMachine::shortPath(const std::string& windowsPath) const {
    char out[MAX_PATH + 1] = {};
    // A failed call returns 0 and is reported here, but the test goes on with an empty string.
    EXPECT_NE(GetShortPathNameA(windowsPath.c_str(), out, sizeof(out)), 0u) << windowsPath;
    return out;
}

std::string SystemMachine::currentDirectory() const {
    char out[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof(out), out);
    return out;
}
