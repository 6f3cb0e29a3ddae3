/*
 * Builds the process image from WinMain and the saver's resources, and reads the saver's numbers
 * back from the machine's registry.
 */
#include "support/saver_machine.h"

#include <cstring>

#include "registry/registry.h"
#include "resources/product.h"
#include "win/entry.h"

platform::Program saverProgram() { return {&WinMain, &programResources()}; }

std::optional<DWORD> SaverMachine::storedNumber(const char* name) {
    std::optional<platform::RegistryValue> value =
        machine().service<platform::Registry>().value(HKEY_LOCAL_MACHINE, product::settingsKey, name);
    // The size check keeps the memcpy below from reading past the end of a short value.
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, value->data.data(), sizeof number);
    return number;
}
