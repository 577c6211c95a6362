// Least form of the pre-match loading panels until the menu screens land:
// there is nothing to show, so the sequence is done at once.
#include "menu/now_loading_step.h"

int mnNowLoadingStep() { return 1; }
