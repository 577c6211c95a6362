/*
 * Maps team ids and raw emblem ids to usable ones; teams above 0xffff get none.
 */
#include "football/team_images.h"

#include "football/teams.h"

s32 timgTeamEmblemId(int setClass, u32 team) {
    if (team > 0xffff) return kEmblemNone;
    return s32(setClass == 1 ? dbTeamEmblemIdClub(TeamId(team)) : dbTeamEmblemId(TeamId(team)));
}

s32 timgEmblemClamp(s32 emblemId) { return s32(dbEmblemIdClamp(EmblemId(emblemId))); }
