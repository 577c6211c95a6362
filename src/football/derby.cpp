/*
 * Passes on the match rules' derby level and stores nothing itself.
 */
#include "football/derby.h"

#include "football/match_rules.h"

int dbDerbyLevel() { return mrlDerbyLevel(); }
