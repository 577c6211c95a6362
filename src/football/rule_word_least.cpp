// Least form of the competition rules word that overlay code stores: none is stored.
#include "football/match_rules.h"

int mrlRuleWord() { return 0; }
