#include "competition/match_snapshot.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_ranking.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/match_figures.h"
#include "competition/mode_blocks.h"
#include "overlays/career/career.h"
#include "overlays/game/game.h"
#include "overlays/game/match_area9.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

// The snapshot and the record after it, in one resident buffer.
u8 gSnapshot[2 * kSnapshotBytes];

u32 careerSquadId(u32 side, u32 pos) {
    const u8* c = mdaCompanion();
    return c ? mdaSquadPlayerIdOf(c[kCompanionSide0Slot + (side & 1)], pos) : 0;
}
constexpr s32 kWorkOverlay = 16, kWorkArea = 5;

// The career's screens and work overlay answer only while they are loaded:
// a match may have displaced them.
bool resident(s32 area, s32 overlay) { return ovlGetAreaOverlay(area) == overlay && ovlIsAreaReady(area); }
bool screensResident() { return resident(kFaoScreenArea, kFaoScreenOverlay); }
int careerOwn(u32 side, u32 slot, u32) { return screensResident() ? faoIsOwnPlayer(side, slot) : 0; }
int careerRated(u32 side, u32 slot) { return screensResident() ? faoIsRatedPlayer(side, slot) : 0; }

// The player's side: 0 when side 0's club is one of the match slots.
u32 playerSide() {
    const u8* c = mdaCompanion();
    const u8 s0 = c ? c[kCompanionSide0Slot] : 255;
    return s0 == mdaMatchSlot1() || s0 == mdaMatchSlot2() ? 0 : 1;
}

// The best-rated player of the side's line-up, 0 when nobody rates above 0.
u16 bestRated(u32 side, const MatchFigureResult& res) {
    s32 best = 0;
    s32 at = -1;
    for (u32 k = 0; k < 32; ++k) {
        const u32 m = gmoPlayerSlot(side, k);
        if (m >= 18) continue;
        const s32 v = careerRated(side, m) ? s8(mfgRatingByte(side, k)) : 0;
        if (v > best) {
            best = v;
            at = s32(k);
        }
    }
    return at < 0 ? 0 : res.squadIds[side][res.squadPos[side][at]];
}

}  // namespace

u8* mdaSnapshot() { return mdaUnavailable() ? nullptr : gSnapshot; }
u8* mdaSnapshotB() { return mdaUnavailable() ? nullptr : gSnapshot + kSnapshotBytes; }
void mdaClearSnapshot() { std::memset(gSnapshot, 0, kSnapshotBytes); }

void mdaBuildMatchSnapshot() {
    if (mdaUnavailable()) return;
    mdaClearPlayerRoleSlots();
    MatchFigureSources src{};
    src.squadPlayerId = careerSquadId;
    src.rated = careerRated;
    src.own = careerOwn;
    src.setRole = mdaSetPlayerRoleSlot;
    src.playersAt = kSnapshotPlayersAt;
    src.gridAt = 22;
    src.sharesAt = 70;
    src.userSide = playerSide();
    MatchFigureResult res{};
    if (!mfgBuild(gSnapshot, src, &res)) return;
    if (u8* h = mdaHeader()) {
        wrU16(h + kOwnPlayerHeaderWord, 0);
        wrU16(gSnapshot + 18, 0);
        wrU16(gSnapshot + 20, 0);
        if (res.ownSide >= 0) {
            const u32 s = u32(res.ownSide);
            gmoOwnPlayerMark(s, u32(res.ownIndex));
            // The own player's id by his mapped squad position.
            const u16 id = res.squadIds[s][res.squadPos[s][res.ownIndex]];
            wrU16(h + kOwnPlayerHeaderWord, id);
            wrU16(gSnapshot + 18, id);
            wrU16(gSnapshot + 20, bestRated(1 - s, res));
        }
    }
    mdaBuildPlayerReport();
    if (gwbGameMode() == GAME_MODE_CAREER && mdaCareerPlayerFlag() == 0 && resident(kWorkArea, kWorkOverlay)) {
        faoAfterMatchA();
        faoAfterMatchB();
        faoAfterMatchC();
    }
}
