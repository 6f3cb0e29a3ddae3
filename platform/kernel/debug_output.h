// OutputDebugStringA's listener: every text the program sends, in order.
//
// Tests read the texts from the service. When the host turns the echo on
// (both hosts do for MIREVAL_DEBUG set to anything but "" or "0"), each text
// also goes to standard error, so a run can be watched live.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/machine.h"

namespace platform {

class DebugOutput : public MachineService {
public:
    void write(const std::string& text);
    std::vector<std::string> texts() const;
    void setEcho(bool toStandardError) { echo_ = toStandardError; }

private:
    mutable std::mutex lock_;
    std::vector<std::string> texts_;
    std::atomic<bool> echo_{false};
};

}  // namespace platform
