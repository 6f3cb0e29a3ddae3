// Host store: persistence of the machine's registry between runs.
//
// Contract: load() is called once, when the registry is first used; save()
// after every change that the registry makes. The desktop host writes a
// readable text file atomically; the sim host keeps it in memory.
#pragma once

#include <string>

namespace platform {

class HostStore {
public:
    virtual ~HostStore() = default;
    enum class LoadResult { Empty, Loaded, Damaged };
    virtual LoadResult loadRegistry(std::string& text) = 0;
    virtual bool saveRegistry(const std::string& text) = 0;
};

}  // namespace platform
