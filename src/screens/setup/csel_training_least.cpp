// Least forms until the side select lands: the names stay, and the match
// users are the default ones.
#include "screens/setup/csel_training.h"

#include "match/match_users.h"

void cselFillNames() {}
void cselBuildMatchUsers() { mchSetupDefaultUsers(); }
