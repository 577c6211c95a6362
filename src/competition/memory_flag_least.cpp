/*
 * Reports the saved commentary memory as usable on every call.
 */
#include "competition/memory_flag_least.h"

int mdaMemoryStale() { return 0; }
