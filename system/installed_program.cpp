/*
 * Joins the folder, the product name and ".scr"; snprintf cuts overlong paths.
 */
#include "system/installed_program.h"

#include <cstdio>

#include "resources/product.h"

void formInstalledProgramPath(const char* windowsFolder, char* path, int size) {
    std::snprintf(path, size, "%s\\%s.scr", windowsFolder, product::name);
}
