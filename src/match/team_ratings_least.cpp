// Least form until the squad engine keeps the ratings: five zeros.
#include "match/team_ratings.h"

void mchGetTeamRatings(u32, s32 out[5]) {
    for (int i = 0; i < 5; ++i) out[i] = 0;
}
