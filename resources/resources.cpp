// The program's resource table. Dialog templates live in dialogs.cpp.
#include <windows.h>

const ProgramResources& programResources() {
    static const ProgramResources table{nullptr, 0, nullptr, 0};
    return table;
}
