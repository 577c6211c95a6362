// The match information queries that read the running competition: the two
// sides' slot pair, a side's standings and a player's competition value.
#include "commentary/match_info.h"

#include "commentary/queries.h"
#include "competition/career_squads.h"
#include "competition/commentary_sources_least.h"
#include "competition/competition_record.h"
#include "match/match_players.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_standings.h"
#include "runtime/game_work.h"

namespace {

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

void slotPair(u8 out[2]) { career() ? mdaTeamSlotPair(out) : mdbTeamSlotPair(out); }

constexpr u32 kStagePositions = 32;

// A side's record in the stage, found by its team slot; false when absent.
bool stageValues(u8 out[4], u32 slot) {
    for (u32 pos = 0; pos < kStagePositions; ++pos) {
        if (career()) {
            const u8 index = compCurrentStageTeamAt(pos);
            if (index == 255) return false;
            if (compTeamSlotOfIndex(index) != slot) continue;
            out[0] = compIndexWins(index), out[1] = compIndexLosses(index), out[2] = compIndexDraws(index);
            out[3] = compIndexPoints(index);
            return true;
        }
        const u32 index = lpoStageTeamIndexAt(lpoCurrentStage(), pos);
        if (index == 255) return false;
        if (lpoTeamSlotOfIndex(index) != slot) continue;
        out[0] = u8(lpoStandingWins(index)), out[1] = u8(lpoStandingLosses(index));
        out[2] = u8(lpoStandingDraws(index)), out[3] = u8(lpoStandingPoints(index));
        return true;
    }
    return false;
}

}  // namespace

int cmiSlotPairClass(s32* out) {
    u8 s[2] = {255, 255};
    slotPair(s);
    const auto is = [&](u8 a, u8 b) { return s[0] == a && s[1] == b; };
    *out = is(0, 1) || is(1, 2) ? 0 : is(2, 3) || is(3, 4) ? 1 : 255;
    return 1;
}

int cmiStandingValues(const CommentaryMatchInfo* info, u8* out, u32 side) {
    if (!(career() ? compRecord() : lpoCompetitionRecord())) return 0;
    if (!info || side >= 2) return 1;
    u8 s[2] = {255, 255};
    slotPair(s);
    if (info->kind == kMatchGroup) {
        stageValues(out, s[side]);
        return 1;
    }
    if (career()) {
        const u32 c = u32(info->competition);
        out[0] = compSlotWins(c, s[side]), out[1] = compSlotLosses(c, s[side]), out[2] = compSlotDraws(c, s[side]);
        out[3] = compSlotPoints(c, s[side]);
        return 1;
    }
    // the programme keeps its competition's standings by team index
    stageValues(out, s[side]);
    return 1;
}

int cmiPlayerCompStat(s32* out, const CommentaryMatchInfo* info, u32 actor) {
    *out = 0;
    const u32 team = cmqGetActorTeam(actor), slot = cmqGetActorSlot(actor);
    const MatchPlayer* p = team < 2 ? mchPlayer(team, slot) : nullptr;
    if (!info || !p || !cmiPlayerMemoAt(info, team, slot)) return 1;
    // Block A keeps no record of a player by competition: the career answers 0.
    *out = career() ? 0 : s32(u8(lpoPlayerValueA(p->playerId)));
    return 1;
}
