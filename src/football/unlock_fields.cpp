/*
 * Reads and changes packed bits in the user data record. Unlock flags lie 32 to a word from byte
 * 0, and byte 85 holds a 4-bit value with a flag above it. Without a record, getters give 0 and
 * setters do nothing, except that flag 166 always reads as unlocked.
 */
#include "football/unlock_fields.h"

#include "football/user_data.h"
#include "net/online.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

u32 word(const u8* u, u32 at) {
    u32 v;
    std::memcpy(&v, u + at, 4);
    return v;
}

void setWord(u8* u, u32 at, u32 v) { std::memcpy(u + at, &v, 4); }

// These flags read as locked whatever the record stores.
bool fixedClear(u32 n) {
    switch (n) {
    case 161: case 162: case 163: case 169: case 170: case 172: case 173: case 174: case 175: case 176: case 196:
    case 197: return true;
    default: return false;
    }
}

}  // namespace

u8 unlGetField85() {
    const u8* u = dbUserDataRecord();
    return u ? u8(u[85] & 0xf) : 0;
}

// Keeps the flag in bit 4 and clears bits 5-7.
void unlSetField85(u32 v) {
    if (u8* u = dbUserDataRecord()) u[85] = u8((u[85] & 0x10) | (v & 0xf));
}

u8 unlGetField85Flag() {
    const u8* u = dbUserDataRecord();
    return u ? u8((u[85] >> 4) & 1) : 0;
}

void unlSetField85Flag(u32 v) {
    if (u8* u = dbUserDataRecord()) u[85] = u8((u[85] & 0xf) | (v & 1) << 4);
}

int unlIsUnlocked(u32 n) {
    if (n == 166) return 1;
    const u8* u = dbUserDataRecord();
    if (!u || n >= kUnlockFlags || fixedClear(n)) return 0;
    return (word(u, n / 32 * 4) >> (n % 32)) & 1;
}

int unlIsUnlocked2(u32 n) { return unlIsUnlocked(n); }

void unlSetFlag(u32 n, u32 on) {
    u8* u = dbUserDataRecord();
    if (!u || n >= kUnlockFlags) return;
    const u32 at = n / 32 * 4;
    const u32 bit = 1u << (n % 32);
    // Only exactly 1 sets the flag; any other value clears it.
    setWord(u, at, on == 1 ? word(u, at) | bit : word(u, at) & ~bit);
}

f32 unlCompletion() {
    u32 sum = 0;
    for (u32 n = 0; n < kUnlockFlags; ++n) sum += u32(unlIsUnlocked(n));
    // At most 195 flags can count, 207 less the 12 fixed ones, so a full record exceeds 1 and is
    // capped.
    const f32 c = f32(sum) / 194.0f;
    return c > 1.0f ? 1.0f : c;
}

int unlNationalTeamUnlocked(u16 team) {
    if (onlIsOnline() || team < 60 || team > 66) return 0;
    // Teams 60-66 map to flags 200-206, the last ones.
    return unlIsUnlocked(u32(team) + 140);
}

void unlAddModeBit(u8* byte) {
    if (!byte || !gwbGet()) return;
    switch (gwbGet()->gameMode) {
    case 1: *byte |= 8; break;
    case 2: *byte |= 16; break;
    case 4: *byte |= 1; break;
    case 9: *byte |= 2; break;
    case 13: *byte |= 4; break;
    default: break;
    }
}
