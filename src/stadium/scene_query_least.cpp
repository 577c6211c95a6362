/*
 * Answers its one query with a constant and keeps no state.
 */
#include "stadium/scene_query_least.h"

int stsQueryStub() { return 0; }
