// Desktop store: the registry as a readable text file in the machine folder,
// written atomically.
#pragma once

#include <string>

#include "core/host/store.h"

namespace platform::desktop {

class DesktopStore : public HostStore {
public:
    explicit DesktopStore(const std::string& machineFolder) : folder_(machineFolder) {}
    LoadResult loadRegistry(std::string& text) override { return LoadResult::Empty; }
    bool saveRegistry(const std::string& text) override { return false; }

private:
    std::string folder_;
};

}  // namespace platform::desktop
