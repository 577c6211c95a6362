#include "screens/setup/csel_main_pad.h"

// One user on this console: the main user plays on pad 0.
int cselMainPad() { return 0; }
