// The files this program has moved and not yet moved back, so that a host
// that must end the process by force can first put them back under their
// old names.
//
// MoveFileA notes every file it moves; a move back to the old name takes the
// note away. Thread-safe: putBack() may run on any thread while others move
// files.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/machine.h"

namespace platform {

class MovedFiles : public MachineService {
public:
    void noteMove(const std::string& fromHost, const std::string& toHost);
    // Moves each noted file back where it was, unless a file now holds that
    // name; the notes are gone afterwards.
    void putBack();

private:
    std::mutex lock_;
    std::map<std::string, std::string> originals_;  // host path now -> host path before the first move
};

}  // namespace platform
