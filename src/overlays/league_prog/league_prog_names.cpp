/*
 * Turns the team ids kept in the programme's state into display names, giving null for a missing
 * team or an empty name. Side teams are stored as id plus one, so zero means none and team 0 stays
 * usable.
 */
#include "football/teams.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_prog_state.h"

namespace {

const char* nameOf(u32 team) {
    if (team >= 0xffff) return nullptr;
    const char* t = dbTeamName(TeamId(team), 0, 0);
    return t && *t ? t : nullptr;
}

}  // namespace

const char* lpoSideTeamName(u32 side) {
    const LpoState* s = lpoLive("lpoSideTeamName");
    return s && s->sideTeams[side % 2] ? nameOf(s->sideTeams[side % 2] - 1u) : nullptr;
}

const char* lpoStageTeamText(u32 index) {
    return lpoLive("lpoStageTeamText") ? nameOf(lpoStageTeamId(index)) : nullptr;
}

void lpoSetSideTeams(u32 home, u32 away) {
    LpoState* s = lpoLive("lpoSetSideTeams");
    if (!s) return;
    s->sideTeams[0] = home < 0xffff ? u16(home + 1) : 0;
    s->sideTeams[1] = away < 0xffff ? u16(away + 1) : 0;
}
