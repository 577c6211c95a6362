/*
 * Answers 0 on each call, so the large layout never applies.
 */
#include "screens/setup/match_setup.h"

int mstIsLargeLayout() { return 0; }
