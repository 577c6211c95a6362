/*
 * Exchanges the two sides of an exhibition match, either for a second leg or as a plain change of
 * ends. mtdSwapSides first copies what has to survive, then swaps the teams and sets up squads,
 * tactics and kits for them, and last puts the kept data on the opposite side, so the order of its
 * steps matters. Kind 0 swaps nothing and only starts the tie. Beside this, two handler nodes are
 * built on demand in console memory for the network code.
 */
#include "football/side_swap.h"

#include "console/codemap.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/formations.h"
#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/teams.h"
#include "football/user_data.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "match/squad_management.h"
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "overlays/game/game.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/match_prepare.h"
#include "screens/setup/match_start.h"
#include "screens/setup/setup_flow.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

u32 gSwapFlag = 0;
u32* gNodes = nullptr;   // two nodes of three words

// The nodes are filled again after console memory was cleared.
u32 node(int which) {
    // Allocated once: two nodes of three 4-byte words are 24 bytes, and node 1 starts at word 3.
    if (!gNodes) gNodes = static_cast<u32*>(mem::staticAlloc(24));
    u32* n = gNodes + 3 * which;
    if (!n[0]) n[0] = which == 0 ? codemap::resident(&mtdNetFlagHandler) : codemap::resident(&mtdNetSessionHandler);
    return mem::addrOf(n);
}

u8 option(u32 n) {
    const u8* o = dbUserDataMatchOptions();
    // Without match options everything reads as 0, which also makes mtdSwapAllowed refuse.
    return o ? o[n] : 0;
}

// What a player carries from the first leg to the second.
struct Carried {
    u8 matchCounts[2];
    u8 injury[60];
    u8 eventTimes[28];
    u8 engineState;
    u8 inPlay;
};

// The copies start at these members and run on for 60 and 28 bytes through a byte pointer. The
// assertion stops a changed MatchPlayer layout from taking them past the end of the struct.
constexpr size_t kInjuryFrom = offsetof(MatchPlayer, injury);
constexpr size_t kEventsFrom = offsetof(MatchPlayer, eventTimes);
static_assert(kInjuryFrom + 60 <= sizeof(MatchPlayer) && kEventsFrom + 28 <= sizeof(MatchPlayer));

// The value is 2 for a first leg or a plain exchange; a second leg writes 3 itself.
void setCarriedThird(u8 value) {
    for (u32 side = 0; side < 2; ++side)
        for (u32 s = 0; s < 32; ++s) mchPlayer(side, s)->carriedCounts[2] = value;
}

}  // namespace

int mtdSwapAllowed() {
    // Never in the attract cycle, nor for its demonstration match, which runs
    // in the match mode here.
    if (flowGetMode(0) == FLOW_ATTRACT || cndGetMatchFlag() == kMatchFlagDemo || onlIsOnline() ||
        gwbGameMode() != GAME_MODE_EXHIBITION || option(17) == 0)
        return 0;
    return 1;
}

void mtdResetSwapFlag() { gSwapFlag = 0; }
u32 mtdSwapFlag() { return gSwapFlag; }

void mtdSwapSides(int kind) {
    if (!mtdSwapAllowed()) return;
    MatchSetup* setup = mstSetup();
    if (kind == 0) {
        // The first leg starts with no leg settings left over from an earlier tie.
        setup->legFlag = setup->legValue = setup->legKind = 0;
        mstPrepareMatch();
        mssClearPostedSummaryPair();   // the leg's own full time posts the pair the second reads
        setCarriedThird(2);
        mrlSetByte339(1);
        mrlStartTwoLegTie(1, option(18), 0, 0, 0, 1);
        return;
    }
    if (kind != 1 && kind != 2) return;
    // Only a second leg takes over options 6 and 7; a plain exchange clears both fields.
    setup->legFlag = kind == 1 ? u8(option(6) != 0) : 0;
    setup->legValue = kind == 1 ? option(7) : 0;
    mrlSetByte339(1);
    const u8 o6 = option(6);
    // A value above 3 matches no branch and leaves legKind as it was.
    if (o6 == 3) setup->legKind = 1;
    else if (o6 == 2) setup->legKind = 2;
    else if (o6 <= 1) setup->legKind = 0;

    int goals[2] = {0, 0};
    static Carried carried[2][32];
    if (kind == 1) {
        // The pair the first leg's full time posted; a first leg left before
        // full time counts 0-0.
        if (const u8* pair = mssPostedSummaryPair()) {
            // The goals are a signed 16-bit value at byte 8 of each side's record; the second
            // record starts 756 bytes after the first.
            goals[0] = s16(rdU16(pair + 8));
            goals[1] = s16(rdU16(pair + 756 + 8));
        }
        // A fixed 0-3 replaces the played score. With forcedLoser 0, side 0 has the 0 goals; any
        // other value turns it into 3-0.
        if (gmoSpecialMatchFlag()) {
            goals[0] = 0;
            goals[1] = 3;
            if (gwbGet()->forcedLoser != 0) std::swap(goals[0], goals[1]);
        }
        // Read now, before the calls further down set up the squads for the exchanged teams. The
        // tactics, kits and controller sides below are saved early for the same reason.
        for (u32 side = 0; side < 2; ++side)
            for (u32 s = 0; s < 32; ++s) {
                const MatchPlayer* p = mchPlayer(side, s);
                const u8* b = reinterpret_cast<const u8*>(p);
                Carried& c = carried[side][s];
                std::memcpy(c.matchCounts, p->matchCounts, 2);
                std::memcpy(c.injury, b + kInjuryFrom, 60);
                std::memcpy(c.eventTimes, b + kEventsFrom, 28);
                c.engineState = p->engineState;
                c.inPlay = p->inPlay;
            }
    }
    int tac[2][4];
    for (int side = 0; side < 2; ++side) {
        tac[side][0] = frmTacticA(side);
        tac[side][1] = frmTacticB(side);
        tac[side][2] = frmSwitch1(side);
        tac[side][3] = frmSwitch2(side);
    }
    const u8 kit0 = tkitSpecialKit(0), kit1 = tkitSpecialKit(1);
    u8 ctl[kCtlSelBufferSize];
    mstCtlSelRead(ctl);
    for (u32 e = 0; e < 8; ++e) {
        u8& side = ctl[e * kCtlSelEntrySize + 1];
        // The side is a signed byte, so a change of sign moves a controller across: 1 becomes 255,
        // which is -1, and 255 becomes 1. The values 0 and 10 stay.
        if (side != 0 && side != 10) side = u8(-s8(side));
    }
    mstCtlSelWrite(ctl);

    // Toggles between 0 and 1, so a second exchange brings it back to 0.
    gSwapFlag = 1 - gSwapFlag;
    std::swap(setup->teamId[0], setup->teamId[1]);
    // Has to follow the swap: teamId[0] is now the team that was side 1.
    setup->stadium = dbTeamHomeStadium(setup->teamId[0], setup->stadium);
    tkitSetSpecialKit(0, kit1);
    tkitSetSpecialKit(1, kit0);

    mrlReset();
    mstSetDerbyLevel(setup->teamId[0], setup->teamId[1]);
    mchSetupMatchSquads();
    mtdPrepareMatchPlayers();
    // each side's records are rebuilt for the team that now plays there
    mtdLoadSideTactics(0, setup->teamId[0]);
    mtdLoadSideTactics(1, setup->teamId[1]);
    mtdClearLineupChanged();
    kitChooseAll();
    mstApplyModeMatchParams();
    // The tie counts first-leg goals by the sides as they now stand: the new
    // side 0 was side 1 of the first leg.
    mrlStartTwoLegTie(1, option(18), kind == 1 ? 1 : 0, goals[1], goals[0], 1);
    if (kind == 1)
        logf("exchange: second leg, teams %u v %u, the first leg %d - %d to them", u32(setup->teamId[0]),
             u32(setup->teamId[1]), goals[1], goals[0]);
    else
        logf("exchange: ends changed, teams %u v %u", u32(setup->teamId[0]), u32(setup->teamId[1]));

    if (kind == 1) {
        for (u32 side = 0; side < 2; ++side)
            for (u32 s = 0; s < 32; ++s) {
                // The slot stays and only the side flips: what slot 5 of side 0 carried goes to
                // slot 5 of side 1.
                MatchPlayer* p = mchPlayer(side ^ 1, s);
                u8* b = reinterpret_cast<u8*>(p);
                const Carried& c = carried[side][s];
                p->carriedCounts[0] = c.matchCounts[0];
                p->carriedCounts[1] = c.matchCounts[1];
                p->carriedCounts[2] = 3;
                std::memcpy(b + kInjuryFrom, c.injury, 60);
                std::memcpy(b + kEventsFrom, c.eventTimes, 28);
                p->engineState = c.engineState;
                p->inPlay = c.inPlay;
            }
    } else {
        // Each side's saved tactics follow its team across. For a second leg this is done at the
        // end instead, once the line-ups are applied.
        for (int side = 0; side < 2; ++side) frmSetTactics(side ^ 1, tac[side][0], tac[side][1], tac[side][2], tac[side][3]);
        setCarriedThird(2);
    }

    mtdPrepareMatchPlayers();
    // Static, like the export buffers below, which keeps these copies off the stack.
    static u8 buffer[sizeof(LineupStore)];
    std::memcpy(buffer, mtdLineupStore(0), sizeof(LineupStore));
    std::memcpy(mtdLineupStore(0), mtdLineupStore(1), sizeof(LineupStore));
    std::memcpy(mtdLineupStore(1), buffer, sizeof(LineupStore));
    // The line-ups the kick-off exported go to the other side.
    static u8 exported[2][kLineupDataSize];
    // Both line-ups are copied before either is applied, so setting side 0 cannot change what side
    // 1 receives.
    std::memcpy(exported[0], mchKickoffLineup(0), kLineupDataSize);
    std::memcpy(exported[1], mchKickoffLineup(1), kLineupDataSize);
    sqaApplyFormationData(0, exported[1], 2);
    sqaApplyFormationData(1, exported[0], 2);
    // Comes after sqaApplyFormationData, so the first leg's tactics are the last ones set before
    // the automatic line-ups.
    if (kind == 1)
        for (int side = 0; side < 2; ++side) frmSetTactics(side ^ 1, tac[side][0], tac[side][1], tac[side][2], tac[side][3]);
    sqaAutoLineup(0);
    sqaAutoLineup(1);
}

int mtdNetFlagHandler() {
    mchRun()->frameModeByte = 1;
    return 0;
}

int mtdNetSessionHandler() {
    onlSetStep(0, 9);
    nloSessionCommand(5);
    return nloRequestDone(0);
}

// Gives a console memory address, not a host pointer; asking for it also creates and fills the
// node when needed.
u32 mtdNetFlagHandlerNode() { return node(0); }
u32 mtdNetSessionHandlerNode() { return node(1); }
