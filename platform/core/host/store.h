// Host store: persistence of the machine's registry between runs.
//
// Contract: loadRegistry() is called once, when the registry is first used;
// saveRegistry() after every change that the registry makes, with the whole
// text (the registry undoes a change whose save fails). When the loaded text
// cannot be read (Damaged), or the registry finds it damaged and calls
// registryDamaged(), the host tells the user which file and line, and from
// then on refuses every save, so that the damaged text is never overwritten.
// Called from whichever thread uses the registry, one call at a time. The
// desktop host writes a readable text file atomically; the sim host keeps it
// in memory.
#pragma once

#include <string>

namespace platform {

class HostStore {
public:
    virtual ~HostStore() = default;
    enum class LoadResult { Empty, Loaded, Damaged };
    virtual LoadResult loadRegistry(std::string& text) = 0;
    virtual bool saveRegistry(const std::string& text) = 0;
    // line is 1-based.
    virtual void registryDamaged(int line, const std::string& reason) = 0;
};

}  // namespace platform
