#include "match/squad_management.h"

#include "football/formations.h"
#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_players.h"

#include <cstring>

void sqaReadFormationSlots(int side, u8* d) {
    const SideTeamRecord* t = mtdSideTeam(side);
    const SideTacticsRecord* st = mtdSideTactics(side);
    if (!d || !t || !st) return;
    std::memcpy(d + kLupOrder, t->order, 32);
    for (u32 s = 0; s < 32; ++s) wrU16(d + kLupPlayerIds + 2 * s, mchPlayer(u32(side), s)->playerId);
    std::memcpy(d + kLupSettings, st->tactics + 12, 4);
    d[kLupBackLine] = st->backLineSlot;
    d[kLupTacticA] = u8(frmTacticA(side));
    d[kLupTacticB] = u8(frmTacticB(side));
    d[kLupSwitch1] = u8(frmSwitch1(side));
    d[kLupSwitch2] = u8(frmSwitch2(side));
    std::memcpy(d + kLupRoleSlots, t->roleSlots, 5);
    d[kLupExtraRole] = t->extraRoleSlot;
    std::memcpy(d + kLupBlocks, st->formations, 3 * kFormationBlockSize);
    d[357] = 0;
}

void sqaApplyFormationData(int side, const u8* d, int mode) {
    SideTeamRecord* t = mtdSideTeam(side);
    SideTacticsRecord* st = mtdSideTactics(side);
    if (!d || !t || !st) return;
    std::memcpy(t->roleSlots, d + kLupRoleSlots, 5);
    t->extraRoleSlot = d[kLupExtraRole];
    st->backLineSlot = d[kLupBackLine];
    if (mode != 0) std::memcpy(t->order, d + kLupOrder, 32);
    std::memcpy(st->formations, d + kLupBlocks, 3 * kFormationBlockSize);
    std::memcpy(st->tactics + 12, d + kLupSettings, 4);
    const u8* cur = st->formations[st->curFormation < 3 ? st->curFormation : 0];
    std::memcpy(st->curCodes, cur + kFbCodes, 11);
    std::memcpy(st->curCoords, cur + kFbCoords, 20);
    frmSetTactics(side, d[kLupTacticA], d[kLupTacticB], d[kLupSwitch1], d[kLupSwitch2]);
}

void sqaApplyFormationToActors(int side) {
    const SideTacticsRecord* st = mtdSideTactics(side);
    if (!st) return;
    mchSetActorFormationFlags(side, st->formations[st->curFormation < 3 ? st->curFormation : 0] + kFbPresent);
}

// Neutral ratings until the team strength rule is built: both sides alike.
void sqaComputeTeamRatings(int, u8* out5) {
    if (out5) std::memset(out5, 50, 5);
}

void sqaAutoLineup(int) {}
