#include "overlays/common/mode_roster.h"

void* rosterRecord(ModeRoster* r, u32 playerId) {
    if (!r || playerId < kRosterFirstPlayer || playerId >= kRosterFirstPlayer + kRosterPlayers) return nullptr;
    return r->records[playerId - kRosterFirstPlayer];
}

u32 rosterPlayerId(u32 team, u32 slot) {
    if (team < kRosterFirstTeam || team >= kRosterFirstTeam + kRosterTeams || slot >= kRosterSquad) return 0;
    return kRosterFirstPlayer + (team - kRosterFirstTeam) * kRosterSquad + slot;
}

namespace {

s32 indexOf(u32 playerId) {
    if (playerId < kRosterFirstPlayer || playerId >= kRosterFirstPlayer + kRosterPlayers) return -1;
    return s32(playerId - kRosterFirstPlayer);
}

}  // namespace

int modeBit(const ModeFlags* f, u32 playerId, u32 bit) {
    const s32 i = indexOf(playerId);
    return f && i >= 0 && bit < 8 ? (f->bits[i] >> bit) & 1 : 0;
}

s32 modeValueA(const ModeFlags* f, u32 playerId) {
    const s32 i = indexOf(playerId);
    return f && i >= 0 && f->valueA[i] ? s32(f->valueA[i]) - 1 : -1;
}

s32 modeValueB(const ModeFlags* f, u32 playerId) {
    const s32 i = indexOf(playerId);
    return f && i >= 0 && f->valueB[i] ? s32(f->valueB[i]) - 1 : -1;
}

u32 modeValueC(const ModeFlags* f, u32 playerId) {
    const s32 i = indexOf(playerId);
    return f && i >= 0 && f->valueC[i] ? u32(f->valueC[i]) - 1 : 255;
}
