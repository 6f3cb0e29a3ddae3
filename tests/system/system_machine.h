// A sim machine for the system-integration tests, with helpers that lay out
// files on its drive and read its registry and "system.ini" back through the
// machine's own calls.
#pragma once

#include <windows.h>

#include <string>

#include "registry/registry.h"
#include "sim/sim_machine.h"
#include "resources/product.h"

class SystemMachine {
public:
    static constexpr const char* settingsKey = product::settingsKey;
    static constexpr const char* mediaFolder = product::mediaFolder;
    static constexpr const char* programPath = product::programPath;
    static constexpr char runOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    static constexpr char shellFoldersKey[] = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    static constexpr const char* uninstallKey = product::uninstallKey;

    platform::sim::SimMachine sim;
    platform::Registry& registry = sim.machine().service<platform::Registry>();

    // A file with some content, its folders created on the way.
    void makeFile(const std::string& windowsPath, const std::string& content = "data");
    void makeFolder(const std::string& windowsPath);
    bool exists(const std::string& windowsPath) const;
    // The host path of a Windows path on the drive (it need not exist).
    std::string hostPath(const std::string& windowsPath) const;

    std::string text(HKEY hive, const std::string& key, const std::string& name) const;  // "<none>" if missing
    std::string saverEntry() const;  // system.ini [boot] SCRNSAVE.EXE, "<none>" if missing
    std::string shortPath(const std::string& windowsPath) const;
    std::string currentDirectory() const;
};
