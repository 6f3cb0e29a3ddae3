// OutputDebugStringA's listener: every text the program sends, in order.
//
// Tests read the texts from the service. When the environment variable
// MIREVAL_DEBUG is set (to anything but "" or "0"), each text also goes to
// standard error, on any host, so a desktop run can be watched live.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/machine.h"

namespace platform {

class DebugOutput : public MachineService {
public:
    void write(const std::string& text);
    std::vector<std::string> texts() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> texts_;
};

}  // namespace platform
