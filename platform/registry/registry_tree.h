// The registry's content: hives of keys, each key with named values that
// keep exactly the type and bytes written. Names compare ignoring case and
// keep the spelling they were first written with.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/file_names.h"
#include "win/types.h"

namespace platform {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };
constexpr size_t hiveCount = 4;

struct RegistryValue {
    DWORD type = 0;
    std::vector<uint8_t> data;
    bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
    std::map<std::string, RegistryKey, NameLess> subkeys;
    std::map<std::string, RegistryValue, NameLess> values;
    // Exact: names compare by their spelling, values by type and bytes.
    bool operator==(const RegistryKey&) const = default;
};

struct RegistryTree {
    std::array<RegistryKey, hiveCount> hives;
    bool operator==(const RegistryTree&) const = default;

    // The key at path below a hive, or null.
    RegistryKey* find(Hive hive, const std::vector<std::string>& path);
    const RegistryKey* find(Hive hive, const std::vector<std::string>& path) const;
    // Creates missing keys on the way; tells whether the last one was new.
    RegistryKey& create(Hive hive, const std::vector<std::string>& path, bool& created);
};

// "HKEY_LOCAL_MACHINE" and its companions.
const char* hiveName(Hive hive);
bool hiveByName(const std::string& name, Hive& hive);

// Splits "SOFTWARE\Lirapix" into its key names; empty parts are dropped.
std::vector<std::string> splitKeyPath(const std::string& path);

}  // namespace platform
