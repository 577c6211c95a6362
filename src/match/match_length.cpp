/*
 * Picks the length setting a match plays: the value stored from a network peer while a network
 * session runs, else the low two bits of the console's own options byte. A setting becomes steps
 * per game minute by scaling the logic rate.
 */
#include "match/match_length.h"

#include "console/log.h"
#include "football/user_data.h"
#include "runtime/sys_utils.h"

namespace {
// -1: no network length; the console's own setting holds.
s32 gNetLength = -1;
}  // namespace

u32 mchLengthStepsPerMinute(u32 setting, u32 logicRate) {
    if (setting >= kMatchLengthSettings) return 0;
    // Setting 2 at rate 30 gives 90 steps; a rate of 0 counts as 30.
    return (setting + 1) * (logicRate ? logicRate : 30);
}

u32 mchOwnMatchLength() {
    const u8* o = dbUserDataMatchOptions();
    return o ? o[0] & 3u : 0u;
}

u32 mchMatchLength() { return sysIsNetSession() && gNetLength >= 0 ? u32(gNetLength) : mchOwnMatchLength(); }

int mchSetNetMatchLength(u32 setting) {
    if (setting >= kMatchLengthSettings) {
        logf("match: length setting %u refused: the default length", setting);
        gNetLength = 0;
        return 0;
    }
    gNetLength = s32(setting);
    return 1;
}

s32 mchNetMatchLength() { return gNetLength; }
void mchClearNetMatchLength() { gNetLength = -1; }
