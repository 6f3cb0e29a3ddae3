/*
 * Walks and grows the tree of keys, and converts between hives, their names and key paths. A path
 * is a list of names below a hive, as splitKeyPath makes it; find and create follow it one map
 * lookup at a time, and an empty path means the hive itself.
 */
#include "registry/registry_tree.h"

namespace platform {

RegistryKey* RegistryTree::find(Hive hive, const std::vector<std::string>& path) {
    RegistryKey* key = &hives[static_cast<size_t>(hive)];
    for (const auto& name : path) {
        auto found = key->subkeys.find(name);
        if (found == key->subkeys.end()) return nullptr;
        key = &found->second;
    }
    return key;
}

const RegistryKey* RegistryTree::find(Hive hive, const std::vector<std::string>& path) const {
    // The search changes nothing, so the const form can borrow it.
    return const_cast<RegistryTree*>(this)->find(hive, path);
}

RegistryKey& RegistryTree::create(Hive hive, const std::vector<std::string>& path, bool& created) {
    RegistryKey* key = &hives[static_cast<size_t>(hive)];
    created = false;
    for (const auto& name : path) {
        // An existing key is kept with its content and first spelling. created is overwritten at
        // each step, so it ends up telling about the last name alone; for an empty path it stays
        // false.
        auto [found, inserted] = key->subkeys.try_emplace(name);
        created = inserted;
        key = &found->second;
    }
    return *key;
}

namespace {
// The order must follow the Hive enum, whose values serve as indexes here.
constexpr const char* hiveNames[hiveCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                              "HKEY_USERS"};
}

const char* hiveName(Hive hive) { return hiveNames[static_cast<size_t>(hive)]; }

bool hiveByName(const std::string& name, Hive& hive) {
    for (size_t i = 0; i < hiveCount; ++i) {
        if (name == hiveNames[i]) {
            hive = static_cast<Hive>(i);
            return true;
        }
    }
    return false;
}

std::vector<std::string> splitKeyPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // The added backslash flushes the last name, so "\SOFTWARE\\Lirapix" gives SOFTWARE and
    // Lirapix.
    for (char c : path + "\\") {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

}  // namespace platform
