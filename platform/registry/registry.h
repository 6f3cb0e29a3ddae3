// The machine's registry service: the tree, the grants on each hive, the
// open key handles, and persistence through the host store.
//
// The Reg* calls go through the operations below; tests, the sim and tools
// preset content and grants through the direct API, which persists like any
// change. The registry loads its text when first used, and takes the stored
// text afresh with each change it makes, which it applies onto that (so
// programs sharing a machine keep each other's changes; reads see another
// program's changes from this program's next change on). If a text is
// damaged the registry stays as it was and refuses to run: every operation
// fails with ERROR_BADDB and nothing is ever saved.
//
// Thread-safe: one lock around every operation.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/machine.h"
#include "registry/registry_tree.h"
#include "win/registry.h"

namespace platform {

class Registry : public MachineService {
public:
    Registry();

    // --- Direct API (the machine's set-up and tests) ---------------------
    // What the machine lets programs do on a hive (KEY_* rights; all by default).
    void setGrant(HKEY hive, REGSAM access);
    // Create the keys on the way; false when the registry is damaged or
    // the change cannot be saved.
    bool setValue(HKEY hive, const std::string& keyPath, const std::string& name, DWORD type,
                  const std::vector<uint8_t>& data);
    bool setString(HKEY hive, const std::string& keyPath, const std::string& name, const std::string& text);
    bool setDword(HKEY hive, const std::string& keyPath, const std::string& name, DWORD number);
    std::optional<RegistryValue> value(HKEY hive, const std::string& keyPath, const std::string& name) const;
    bool hasKey(HKEY hive, const std::string& keyPath) const;
    // A key's values with their names; empty when the key is missing.
    std::vector<std::pair<std::string, RegistryValue>> values(HKEY hive, const std::string& keyPath) const;
    bool damaged() const { return damaged_; }
    std::string text() const;

    // --- The Reg* calls' operations (Windows error codes) -----------------
    LONG open(HKEY parent, const char* subKey, REGSAM desired, bool create, HKEY* result, DWORD* disposition);
    LONG query(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
    LONG set(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
    LONG deleteValue(HKEY key, const char* name);
    LONG deleteKey(HKEY parent, const char* subKey);
    LONG close(HKEY key);

private:
    struct OpenKey {
        Hive hive;
        std::vector<std::string> path;
        REGSAM access;
    };
    // Resolves a handle (predefined or opened) to where it points.
    LONG resolve(HKEY key, OpenKey& out) const;
    bool granted(Hive hive, REGSAM desired) const;
    // Applies a change onto the stored text as it is now and saves it;
    // undoes it when the save fails. Nothing is saved when it changes nothing.
    // what names it for the user, should it be lost (changeDescription).
    template <class Change>
    LONG change(const std::string& what, Change&& apply);

    mutable std::mutex lock_;
    RegistryTree tree_;
    REGSAM grants_[hiveCount];
    std::map<uintptr_t, OpenKey> handles_;
    uintptr_t nextHandle_ = 0x1000;
    bool damaged_ = false;
};

}  // namespace platform
