// The files the machine holds open, through any handle: CRT streams and the
// AVIFile layer's opens.
//
// Windows refuses to move a file that some handle holds open unless the
// opener allowed delete sharing, which neither the runtime's streams nor
// AVIFile ask for; MoveFileA answers ERROR_SHARING_VIOLATION for such a file.
//
// Contract: an opener takes an OpenFileHold on its host descriptor right
// after the host open succeeded and keeps it exactly as long as the
// descriptor stays open (closing the descriptor and dropping the hold go
// together). Files are told apart by host device and inode, so every
// spelling of a path names the same file. isOpen() may be called from any
// thread. A hold shares the table with the machine's service, so a hold
// that outlives its machine (a worker thread finishing late) is still safe
// to drop.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/machine.h"

namespace platform {

struct OpenFileTable {
    using Identity = std::pair<dev_t, ino_t>;
    std::mutex lock;
    std::map<Identity, int> holds;  // how many holds each open file has
};

class OpenFileHold {
public:
    OpenFileHold() = default;
    // Marks the file behind the descriptor open on the current machine; an
    // empty hold when the descriptor cannot be looked at.
    explicit OpenFileHold(int descriptor);
    ~OpenFileHold();
    OpenFileHold(OpenFileHold&& other) noexcept;
    OpenFileHold& operator=(OpenFileHold&& other) noexcept;
    OpenFileHold(const OpenFileHold&) = delete;
    OpenFileHold& operator=(const OpenFileHold&) = delete;

private:
    void release();

    std::shared_ptr<OpenFileTable> table_;
    OpenFileTable::Identity identity_{};
};

class OpenFiles : public MachineService {
public:
    // Whether some handle holds the file at this host path open.
    bool isOpen(const std::string& hostPath) const;

    const std::shared_ptr<OpenFileTable>& table() const { return table_; }

private:
    std::shared_ptr<OpenFileTable> table_ = std::make_shared<OpenFileTable>();
};

}  // namespace platform
