// Answers as an uninstall that removes nothing. The self-uninstall joins here.
#include "system/uninstall.h"

void uninstall() {}
