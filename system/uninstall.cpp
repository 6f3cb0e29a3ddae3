#include "system/uninstall.h"

void uninstall() {}
