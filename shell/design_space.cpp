/*
 * Holds the screen size, zero until start-up sets it; toDesignX and toDesignY divide by it.
 */
#include "shell/design_space.h"

LONG screenWidth;
LONG screenHeight;
