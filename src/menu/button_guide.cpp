#include "menu/button_guide.h"

// The guide's layout comes with the layouts; until then there is nothing to reset.
void mnBtnGuideReset() {}
