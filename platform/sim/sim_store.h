// Sim store: the registry's persisted text, kept in memory.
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
    bool saveRegistry(const std::string& in) override {
        text = in;
        ++saves;
        return true;
    }

    std::string text;
    int saves = 0;
};

}  // namespace platform::sim
