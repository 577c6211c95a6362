#include "menu/edit_mode.h"

void mnEditModeFrame() {}
