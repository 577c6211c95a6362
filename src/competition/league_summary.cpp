/*
 * Builds the league report of a finished match in a static buffer: mfgBuild fills it through the
 * callbacks and offsets set here, then the own player's id goes into the report and block B's
 * header. The buffers outlive the match, so a getter hands out whatever was last written there.
 * The clear functions run even while online.
 */
#include "competition/league_summary.h"

#include "competition/league_meetings.h"
#include "competition/match_figures.h"
#include "competition/mode_blocks.h"
#include "overlays/game/match_area9.h"
#include "overlays/league_prog/league_prog.h"

#include <cstring>

namespace {

u8 gReport[kLeagueReportBytes];
u8 gExtra[kLeagueExtraBytes];

u8 sideSlot(u32 side) {
    const u8* c = mdbCompanion();
    return c ? c[48 + (side & 1)] : 255;
}

u32 squadId(u32 side, u32 pos) { return lpoSquadSlotPlayerId(sideSlot(side), pos); }

}  // namespace

void mdbBuildMatchSummary() {
    if (mdbUnavailable()) return;
    // mfgBuild sets roles only for players in the line-up, so everyone else must already stand at
    // 4.
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < 32; ++k) mdbSetPlayerStatus(s, k, 4);
    MatchFigureSources src{};
    src.squadPlayerId = squadId;
    src.rated = a9oRatingApplies;
    src.own = a9oOwnPlayer;
    src.setRole = mdbSetPlayerStatus;
    src.playersAt = kLeagueReportPlayersAt;
    src.gridAt = 20;
    src.sharesAt = 68;
    src.userSide = lpoUserTeamSlot() == sideSlot(0) ? 0 : 1;
    MatchFigureResult res{};
    if (!mfgBuild(gReport, src, &res)) return;
    u8* h = mdbHeader();
    // Zeroed first so an earlier match's id cannot survive a match without the own player.
    if (h) wrU16(h + kLeagueFlaggedIdByte, 0);
    wrU16(gReport + 18, 0);
    if (res.ownSide >= 0) {
        const u16 id = res.squadIds[res.ownSide][res.squadPos[res.ownSide][res.ownIndex]];
        if (h) wrU16(h + kLeagueFlaggedIdByte, id);
        wrU16(gReport + 18, id);
    }
}

u8* mdbMatchSummary() { return mdbUnavailable() ? nullptr : gReport; }
u8* mdbMatchExtra() { return mdbUnavailable() ? nullptr : gExtra; }
void mdbClearMatchSummary() { std::memset(gReport, 0, sizeof gReport); }
void mdbClearMatchExtra() { std::memset(gExtra, 0, sizeof gExtra); }
