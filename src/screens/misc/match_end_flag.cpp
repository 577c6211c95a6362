/*
 * Keeps one byte for the match end, returned exactly as last set.
 */
#include "screens/misc/match_end_flag.h"

namespace {
u8 gMatchEnded = 0;
}

u8 matchEnded() { return gMatchEnded; }
void matchEndedSet(u8 v) { gMatchEnded = v; }
