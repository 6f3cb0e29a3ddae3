#include "display/dc_access.h"

namespace platform {

bool deviceContextPixels(HDC dc, PixelTarget& out) { return false; }

}  // namespace platform
