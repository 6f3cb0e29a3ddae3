// Host store: persistence of the machine's registry between runs.
//
// Contract: loadRegistry() is called once, when the registry is first used.
// Every change the registry makes goes through changeRegistry(): the host
// hands `change` the stored text as it is now (other programs on the same
// machine may have changed it since), and stores the text `change` makes of
// it, unless `change` answers false (nothing to store). Reading and storing
// happen under a lock that every program on the machine takes for this, so
// a change never loses another program's; a lock that another holder keeps
// for seconds is given up on, and the host tells the user which change (the
// `what` given, "HKEY_...\\Key \"Name\"") is not saved. changeRegistry()
// answers false when the text could not be read or stored, or the lock not
// had (the registry then undoes its change). When the loaded text cannot be read (Damaged), or the registry
// finds a text damaged and calls registryDamaged(), the host tells the user
// which file and line, and from then on refuses every change, so that the
// damaged text is never overwritten. Called from whichever thread uses the
// registry, one call at a time. The desktop host writes a readable text file
// atomically; the sim host keeps it in memory.
#pragma once

#include <functional>
#include <string>

namespace platform {

class HostStore {
public:
    virtual ~HostStore() = default;
    enum class LoadResult { Empty, Loaded, Damaged };
    virtual LoadResult loadRegistry(std::string& text) = 0;
    using RegistryChange = std::function<bool(const std::string& current, std::string& next)>;
    virtual bool changeRegistry(const RegistryChange& change, const std::string& what) = 0;
    // line is 1-based.
    virtual void registryDamaged(int line, const std::string& reason) = 0;
};

}  // namespace platform
