// Least form until the pre-match loading screen lands: the kit image step
// without a screen of its own.
#include "menu/now_loading.h"
#include "menu/pre_match_kit.h"

int mnPreMatchKitStep() { return mnKitImageLoadStep(); }
