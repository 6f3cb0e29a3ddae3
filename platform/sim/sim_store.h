// Sim store: the registry's persisted text, kept in memory.
//
// A test may preset `text` (also a damaged one) before the registry is first
// used, change it between the registry's changes as another program would,
// make saves fail with `failSaves`, and read back what was saved.
#pragma once

#include <string>

#include "core/host/store.h"

namespace platform::sim {

class SimStore : public HostStore {
public:
    LoadResult loadRegistry(std::string& out) override {
        if (text.empty()) return LoadResult::Empty;
        out = text;
        return LoadResult::Loaded;
    }
    bool changeRegistry(const RegistryChange& change, const std::string&) override {
        if (failSaves || damagedLine) return false;
        std::string next;
        if (!change(text, next) || damagedLine) return !damagedLine;
        text = next;
        ++saves;
        return true;
    }
    void registryDamaged(int line, const std::string& reason) override {
        damagedLine = line;
        damageReason = reason;
    }

    std::string text;
    int saves = 0;
    bool failSaves = false;
    int damagedLine = 0;  // set when the registry refused the text
    std::string damageReason;
};

}  // namespace platform::sim
