// The engine's kick-off: each side's eleven to the places of its current
// formation, and the report of what the match starts with.
#include "overlays/game/game.h"

#include "console/log.h"
#include "football/formations.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/teams.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "screens/setup/setup_flow.h"

#include <cstdio>
#include <string>

namespace {

// One step of x is 13465 / 50 = 269.3 units, so x 0 lies 13465 units from the halfway line.
constexpr f32 kUnitX = 13465.0f / 50.0f;   // x 50 is the halfway line
// One step of y is about 167.9 units, so y 0 and y 104 lie 8729 units either side of the middle.
constexpr f32 kUnitZ = 8729.0f / 52.0f;    // y 52 the middle of the pitch

}  // namespace

// Side 1 has both signs flipped, which is a half turn about the centre and not a mirror image, so
// a man on his team's left stays there at either end. With x 2 the result is (2 - 50) * 269.3 =
// -12926.4 for side 0 and +12926.4 for side 1.
void gmoFormationPoint(u32 side, u8 x, u8 y, f32* px, f32* pz) {
    const f32 sf = side == 0 ? 1.0f : -1.0f;
    *px = sf * (f32(x) - 50.0f) * kUnitX;
    *pz = sf * (f32(y) - 52.0f) * kUnitZ;
}

void gmoPlaceAtFormation() {
    if (!gmoEngine("gmoPlaceAtFormation")) return;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = *mchActor(id);
        // Ids 1 to 11 and 12 to 22 each map to places 0 to 10, so ids 1 and 12 are the keepers.
        const u32 k = (id - 1) % 11;
        const SideTacticsRecord* st = mtdSideTactics(a.team & 1);
        // The keeper has no pair in curCoords and stands at a fixed 2, 52. The pairs therefore
        // start with place 1: k 1 reads bytes 0 and 1, k 10 reads bytes 18 and 19.
        const u8 x = k == 0 ? 2 : st->curCoords[2 * (k - 1)], y = k == 0 ? 52 : st->curCoords[2 * (k - 1) + 1];
        // The formation is looked up by team but the end by side, so a team keeps its shape
        // whichever end it has.
        gmoFormationPoint(a.side, x, y, &a.homeX, &a.homeZ);
        a.runSpeed = 0;
        a.actionCounter = 0;
        a.stateTimer = 0;
        a.touchCooldown = 0;
        a.ballActionKind = 0;
        a.engineTimer = 0;
        a.facing = a.runDir = a.aimDir = a.sideAngle;
        // An actor whose controller is inactive still gets his home place and cleared timers, but
        // keeps his position and action state.
        if (!a.controller->active) continue;
        a.actionState = 0;
        a.pos[0] = a.homeX;
        a.pos[1] = 0.0f;
        a.pos[2] = a.homeZ;
        a.pos[3] = 0.0f;
    }
}

void gmoLogKickoff() {
    if (!gmoEngine("gmoLogKickoff")) return;
    const MatchSetup* setup = mstSetup();
    for (u32 t = 0; t < 2; ++t) {
        const SideTacticsRecord* st = mtdSideTactics(int(t));
        const SideTeamRecord* tr = mtdSideTeam(int(t));
        char name[16];
        frmFormationName(name, sizeof name, st->curCodes);
        const u8* r = mtdSideRatings(int(t));
        logf("game: team %u %s plays %s (ratings %u %u %u %u %u, captain slot %u)", u32(setup->teamId[t]),
             dbTeamName(setup->teamId[t], 0, 0), name, r[0], r[1], r[2], r[3], r[4], u32(tr->extraRoleSlot));
        std::string eleven;
        for (u32 k = 0; k < 11; ++k) {
            // Place k indexes both order and curCodes, which pairs each man with his position
            // code.
            const MatchPlayer* p = mchPlayer(t, tr->order[k]);
            char one[64];
            std::snprintf(one, sizeof one, "%s%u %s (%u)", k ? ", " : "", u32(st->curCodes[k]), p ? p->name : "-",
                          p ? u32(p->condition) : 0u);
            eleven += one;
        }
        logf("game: team %u eleven: %s", u32(setup->teamId[t]), eleven.c_str());
        // The captain and the takers are stored as player slots, so they are looked up directly
        // and not through order.
        const MatchPlayer* cap = mchPlayer(t, tr->extraRoleSlot);
        std::string takers;
        for (u32 r = 0; r < 5; ++r) {
            const MatchPlayer* p = mchPlayer(t, tr->roleSlots[r]);
            takers += (r ? ", " : "") + std::string(p ? p->name : "-");
        }
        logf("game: team %u captain %s, takers %s", u32(setup->teamId[t]), cap ? cap->name : "-", takers.c_str());
        std::string bench;
        // A squad size below 11 counts as 23, and the loop's second bound keeps k within the 32
        // places of order.
        const u32 n = u32(mrlByte3()) < 11 ? 23 : u32(mrlByte3());
        for (u32 k = 11; k < n && k < 32; ++k) {
            const MatchPlayer* p = mchPlayer(t, tr->order[k]);
            if (!p || p->isEmpty) continue;
            bench += (bench.empty() ? "" : ", ") + std::string(p->name);
        }
        logf("game: team %u bench: %s", u32(setup->teamId[t]), bench.c_str());
    }
    static const char* const kWeather[3] = {"fine", "rain", "snow"};
    const u32 w = cndWeather();
    logf("game: weather %s, %.1f C, humidity %d%%, wind %.1f at %u", kWeather[w < 3 ? w : 0], f64(cndTemperature()),
         cndHumidity(), f64(cndWindStrength()), u32(cndWindAngle16()));
}
