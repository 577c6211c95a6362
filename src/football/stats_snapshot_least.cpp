/*
 * An empty body: callers may call it, and nothing changes.
 */
#include "football/stats_snapshot_least.h"

void urecGatherSnapshot() {}
