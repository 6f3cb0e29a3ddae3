/*
 * Serves a tree of keys and values to callers who name a hive and a path, or who hold a handle.
 * Public operations that touch the tree or the handles take the lock, turn a handle into hive,
 * path and access through resolve, check rights, then read the tree or pass a lambda to change.
 * That one function reloads the stored text, runs the lambda on the fresh tree and hands the new
 * text to the store. Handles hold paths rather than pointers, because each reload replaces the
 * whole tree.
 */
#include "registry/registry.h"

#include <cstring>

#include "registry/registry_text.h"

namespace platform {

namespace {

// The rights a grant speaks of; SYNCHRONIZE and the view flags are not
// rights on content.
constexpr REGSAM rightsMask = KEY_ALL_ACCESS & ~SYNCHRONIZE;

// The subtraction makes the order of Hive part of the contract: 0x80000002 gives 2, which is
// LocalMachine. Other values return false and leave hive unset, so callers must test the result
// first.
bool predefinedHive(HKEY key, Hive& hive) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(key);
    if (value < 0x80000000u || value > 0x80000003u) return false;
    hive = static_cast<Hive>(value - 0x80000000u);
    return true;
}

std::vector<std::string> joined(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// A null name and an empty one mean the same: the unnamed value, or for a subkey the parent key
// itself.
std::string nameOf(const char* name) { return name ? name : ""; }

// A key, or a value in it, as the user finds it in the registry's text:
// HKEY_LOCAL_MACHINE\SOFTWARE\Key "Name".
std::string changeDescription(Hive hive, const std::vector<std::string>& path, const std::string* valueName = nullptr) {
    std::string text = hiveName(hive);
    for (const std::string& part : path) text += "\\" + part;
    if (valueName) text += " \"" + *valueName + "\"";
    return text;
}

}  // namespace

Registry::Registry() {
    // The array has no initializer of its own, so it is filled before the early returns below.
    for (auto& grant : grants_) grant = KEY_ALL_ACCESS;
    HostStore& store = *machine().host().store;
    std::string text;
    switch (store.loadRegistry(text)) {
    case HostStore::LoadResult::Empty: return;
    case HostStore::LoadResult::Damaged: damaged_ = true; return;
    case HostStore::LoadResult::Loaded: break;
    }
    RegistryParseError error;
    // A failed parse leaves the tree as it was, here with empty hives, and the flag then blocks
    // changes.
    if (!parseRegistry(text, tree_, error)) {
        damaged_ = true;
        store.registryDamaged(error.line, error.reason);
    }
}

// The caller must hold the lock. The lambda has to look up its keys itself, since pointers taken
// before the call die with the old tree, and it must leave the tree untouched when it returns an
// error, because only a failed save is rolled back.
template <class Change>
LONG Registry::change(const std::string& what, Change&& apply) {
    HostStore& store = *machine().host().store;
    LONG result = ERROR_CANTWRITE;  // when the store cannot even read its text
    bool changed = false;
    RegistryTree before;
    const bool stored = store.changeRegistry([&](const std::string& current, std::string& next) {
        // This program's change goes onto the text as it is now, so that
        // the changes other programs made since are kept.
        RegistryTree fresh;
        RegistryParseError error;
        if (!parseRegistry(current, fresh, error)) {
            damaged_ = true;
            store.registryDamaged(error.line, error.reason);
            result = ERROR_BADDB;
            return false;
        }
        tree_ = std::move(fresh);
        // Copied after the reload, so that undoing a failed save keeps what other programs wrote
        // and drops just this change.
        before = tree_;
        result = apply();
        // The comparison is exact: writing a value again with the same type and bytes leaves the
        // trees equal, and no new text is handed over.
        if (result != ERROR_SUCCESS || tree_ == before) return false;
        changed = true;
        next = formatRegistry(tree_);
        return true;
    }, what);
    if (stored) return result;
    if (changed) tree_ = std::move(before);
    return result == ERROR_SUCCESS ? ERROR_CANTWRITE : result;
}

bool Registry::granted(Hive hive, REGSAM desired) const {
    // Finds rights asked for but not granted. With a grant of KEY_READ (0x20019), asking for
    // KEY_SET_VALUE (0x2) leaves 0x2, so the answer is false; asking for nothing is always
    // granted.
    return (desired & rightsMask & ~grants_[static_cast<size_t>(hive)]) == 0;
}

LONG Registry::resolve(HKEY key, OpenKey& out) const {
    Hive hive;
    if (predefinedHive(key, hive)) {
        // A predefined handle takes the hive's grant as it is now, while an opened one keeps the
        // access it was opened with, even after setGrant.
        out = {hive, {}, grants_[static_cast<size_t>(hive)]};
        return ERROR_SUCCESS;
    }
    auto found = handles_.find(reinterpret_cast<uintptr_t>(key));
    if (found == handles_.end()) return ERROR_INVALID_HANDLE;
    // The handle outlives its key: it stays in the map until closed, and works again if a key is
    // recreated at that path.
    if (!tree_.find(found->second.hive, found->second.path)) return ERROR_KEY_DELETED;
    out = found->second;
    return ERROR_SUCCESS;
}

// --- Direct API --------------------------------------------------------------

void Registry::setGrant(HKEY hive, REGSAM access) {
    std::lock_guard<std::mutex> guard(lock_);
    Hive which;
    if (predefinedHive(hive, which)) grants_[static_cast<size_t>(which)] = access;
}

bool Registry::setValue(HKEY hive, const std::string& keyPath, const std::string& name, DWORD type,
                        const std::vector<uint8_t>& data) {
    std::lock_guard<std::mutex> guard(lock_);
    Hive which;
    // No grant is consulted here, so set-up code can write to hives that are closed to the
    // program.
    if (damaged_ || !predefinedHive(hive, which)) return false;
    const std::vector<std::string> path = splitKeyPath(keyPath);
    return change(changeDescription(which, path, &name), [&] {
               bool created;
               tree_.create(which, path, created).values[name] = RegistryValue{type, data};
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

bool Registry::setString(HKEY hive, const std::string& keyPath, const std::string& name, const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    // REG_SZ data includes its terminating zero: "ab" is stored as 61 62 00.
    data.push_back(0);
    // The lock is taken in setValue and is not recursive, so taking it here as well would
    // deadlock.
    return setValue(hive, keyPath, name, REG_SZ, data);
}

bool Registry::setDword(HKEY hive, const std::string& keyPath, const std::string& name, DWORD number) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    return setValue(hive, keyPath, name, REG_DWORD,
                    {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                     static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)});
}

std::optional<RegistryValue> Registry::value(HKEY hive, const std::string& keyPath, const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    Hive which;
    if (!predefinedHive(hive, which)) return std::nullopt;
    const RegistryKey* key = tree_.find(which, splitKeyPath(keyPath));
    if (!key) return std::nullopt;
    auto found = key->values.find(name);
    if (found == key->values.end()) return std::nullopt;
    // Returns a copy, which stays valid once the lock is released and the tree replaced.
    return found->second;
}

bool Registry::hasKey(HKEY hive, const std::string& keyPath) const {
    std::lock_guard<std::mutex> guard(lock_);
    Hive which;
    return predefinedHive(hive, which) && tree_.find(which, splitKeyPath(keyPath));
}

std::vector<std::pair<std::string, RegistryValue>> Registry::values(HKEY hive, const std::string& keyPath) const {
    std::lock_guard<std::mutex> guard(lock_);
    Hive which;
    if (!predefinedHive(hive, which)) return {};
    const RegistryKey* key = tree_.find(which, splitKeyPath(keyPath));
    if (!key) return {};
    return {key->values.begin(), key->values.end()};
}

std::string Registry::text() const {
    std::lock_guard<std::mutex> guard(lock_);
    return formatRegistry(tree_);
}

// --- The calls' operations ---------------------------------------------------

LONG Registry::open(HKEY parent, const char* subKey, REGSAM desired, bool create, HKEY* result,
                    DWORD* disposition) {
    std::lock_guard<std::mutex> guard(lock_);
    if (damaged_) return ERROR_BADDB;
    if (!result) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (LONG error = resolve(parent, base)) return error;
    // The hive's whole grant replaces the request, so the check below passes and the handle gets
    // everything the hive allows.
    if (desired & MAXIMUM_ALLOWED) desired = grants_[static_cast<size_t>(base.hive)];

    OpenKey opened{base.hive, joined(base.path, splitKeyPath(nameOf(subKey))), desired & rightsMask};
    const bool exists = tree_.find(opened.hive, opened.path) != nullptr;
    // A missing key is reported before any lack of rights.
    if (!exists && !create) return ERROR_FILE_NOT_FOUND;
    // Rights are measured against the hive's grant, not against the access of the parent handle.
    if (!granted(base.hive, desired)) return ERROR_ACCESS_DENIED;
    bool created = false;
    if (!exists) {
        // Creating needs this right even when the caller did not ask for it in desired.
        if (!granted(base.hive, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        if (LONG error = change(changeDescription(opened.hive, opened.path), [&]() -> LONG {
                // Another program may have deleted the parent key meanwhile.
                if (!tree_.find(base.hive, base.path)) return ERROR_KEY_DELETED;
                tree_.create(opened.hive, opened.path, created);
                return ERROR_SUCCESS;
            }))
            return error;
    }
    // Numbers run 0x1000, 0x1004 and so on and are not reused after close, so a stale handle does
    // not reach a newer key. None is issued if the creation failed.
    const uintptr_t handle = nextHandle_;
    nextHandle_ += 4;
    handles_[handle] = opened;
    *result = reinterpret_cast<HKEY>(handle);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG Registry::query(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
    std::lock_guard<std::mutex> guard(lock_);
    if (damaged_) return ERROR_BADDB;
    OpenKey where;
    if (LONG error = resolve(key, where)) return error;
    if (!(where.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    // Cannot be null: resolve has just found this path, and the lock has been held since.
    const RegistryKey* node = tree_.find(where.hive, where.path);
    auto found = node->values.find(nameOf(name));
    if (found == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const RegistryValue& value = found->second;
    // The type is filled in even when the buffer then proves too small.
    if (type) *type = value.type;
    const DWORD needed = static_cast<DWORD>(value.data.size());
    if (!size) return ERROR_SUCCESS;
    // For a value of 5 bytes and a buffer of 3, size becomes 5 and no data is copied, so the
    // caller can retry. With null data the size is reported with success.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty value is skipped, as its vector may have no storage to copy from.
    if (data && needed) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG Registry::set(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
    std::lock_guard<std::mutex> guard(lock_);
    if (damaged_) return ERROR_BADDB;
    OpenKey where;
    if (LONG error = resolve(key, where)) return error;
    if (!(where.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // Null data with size 0 is accepted and stores a value without bytes.
    if (!data && size) return ERROR_INVALID_PARAMETER;
    const std::string valueName = nameOf(name);
    return change(changeDescription(where.hive, where.path, &valueName), [&]() -> LONG {
        // Looked up again because change has reloaded the tree, and another program may have
        // deleted the key since resolve.
        RegistryKey* node = tree_.find(where.hive, where.path);
        if (!node) return ERROR_KEY_DELETED;
        RegistryValue& value = node->values[nameOf(name)];
        value.type = type;
        value.data.assign(data, data + size);
        return ERROR_SUCCESS;
    });
}

LONG Registry::deleteValue(HKEY key, const char* name) {
    std::lock_guard<std::mutex> guard(lock_);
    if (damaged_) return ERROR_BADDB;
    OpenKey where;
    if (LONG error = resolve(key, where)) return error;
    if (!(where.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const std::string valueName = nameOf(name);
    return change(changeDescription(where.hive, where.path, &valueName) + " (its removal)", [&]() -> LONG {
        RegistryKey* node = tree_.find(where.hive, where.path);
        if (!node) return ERROR_KEY_DELETED;
        // A name that is not there erases nothing, which is reported as an error and saves
        // nothing.
        return node->values.erase(nameOf(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG Registry::deleteKey(HKEY parent, const char* subKey) {
    std::lock_guard<std::mutex> guard(lock_);
    if (damaged_) return ERROR_BADDB;
    OpenKey base;
    if (LONG error = resolve(parent, base)) return error;
    const std::vector<std::string> path = joined(base.path, splitKeyPath(nameOf(subKey)));
    // A hive itself cannot be deleted.
    if (path.empty()) return ERROR_ACCESS_DENIED;
    // This pointer serves the early checks only; the reload inside change invalidates it.
    const RegistryKey* target = tree_.find(base.hive, path);
    if (!target) return ERROR_FILE_NOT_FOUND;
    // Deleting asks for DELETE on the key; NT refuses keys with subkeys.
    if (!granted(base.hive, DELETE) || !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
    return change(changeDescription(base.hive, path) + " (its removal)", [&]() -> LONG {
        // Both checks are repeated on the reloaded tree, where another program may have removed
        // the key or given it subkeys.
        const RegistryKey* now = tree_.find(base.hive, path);
        if (!now) return ERROR_FILE_NOT_FOUND;
        if (!now->subkeys.empty()) return ERROR_ACCESS_DENIED;
        // The path is not empty, as checked above, so the last name can be cut off; the parent
        // must exist because the key was just found below it.
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        tree_.find(base.hive, parentPath)->subkeys.erase(path.back());
        return ERROR_SUCCESS;
    });
}

LONG Registry::close(HKEY key) {
    std::lock_guard<std::mutex> guard(lock_);
    Hive hive;
    // Predefined handles are not in the map, so closing one does nothing and it stays usable.
    if (predefinedHive(key, hive)) return ERROR_SUCCESS;
    // Closing a handle twice finds nothing to erase the second time and gives
    // ERROR_INVALID_HANDLE.
    return handles_.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace platform
