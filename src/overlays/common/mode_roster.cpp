/*
 * Maps team slots and player ids onto the fixed arrays of a caller-supplied roster or flag block.
 * The roster lookups answer null or 0 outside their ranges. The flag and value calls all go
 * through indexOf, so a setter and its readers agree on the entry.
 */
#include "overlays/common/mode_roster.h"

void* rosterRecord(ModeRoster* r, u32 playerId) {
    if (!r || playerId < kRosterFirstPlayer || playerId >= kRosterFirstPlayer + kRosterPlayers) return nullptr;
    return r->records[playerId - kRosterFirstPlayer];
}

// Squads lie end to end: team 203, slot 2 gives 6000 + 1 * 23 + 2 = 6025.
u32 rosterPlayerId(u32 team, u32 slot) {
    if (team < kRosterFirstTeam || team >= kRosterFirstTeam + kRosterTeams || slot >= kRosterSquad) return 0;
    return kRosterFirstPlayer + (team - kRosterFirstTeam) * kRosterSquad + slot;
}

namespace {

// The mode's own players follow the roster's 920 entries, so 0x7000 is entry 920 and 0x701F entry
// 951, the last.
s32 indexOf(u32 playerId) {
    if (playerId >= kModeOwnFirstPlayer && playerId < kModeOwnFirstPlayer + kModeOwnPlayers)
        return s32(kRosterPlayers + playerId - kModeOwnFirstPlayer);
    if (playerId < kRosterFirstPlayer || playerId >= kRosterFirstPlayer + kRosterPlayers) return -1;
    return s32(playerId - kRosterFirstPlayer);
}

// Values are stored plus one; what does not fit in a byte reads as none.
u8 stored(s32 v) { return v >= 0 && v < 255 ? u8(v + 1) : 0; }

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

void modeSetData(ModeFlags* f, u32 playerId, u8 bits, s32 valueA, s32 valueB, u32 valueC) {
    const s32 i = indexOf(playerId);
    if (!f || i < 0) return;
    f->bits[i] = bits;
    f->valueA[i] = stored(valueA);
    f->valueB[i] = stored(valueB);
    // 254 is the largest value kept, as 255; 255 itself becomes 0 and reads back as none.
    f->valueC[i] = valueC < 255 ? u8(valueC + 1) : 0;
}
