// Player queries: the match player records and the live summary's player
// entries, by actor or by team and squad slot.
#include "commentary/queries.h"

#include "football/players.h"
#include "football/user_data.h"
#include "match/injuries.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "football/match_team_data.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_stats.h"
#include "competition/mode_settings.h"
#include "runtime/game_work.h"

namespace {

bool strictAbsent(u32 a) { return a == 0 || (a >= 23 && a != 255); }
const MatchActor& act(u32 a) { return *mchActor(a); }

// The actor's player record; never null for a normalised actor.
const MatchPlayer& playerOf(u32 actor) {
    // Static because a reference to it is returned and must outlive the call.
    static const MatchPlayer kNone{};
    const MatchPlayer* p = mchPlayer(act(actor).team, act(actor).slot);
    return p ? *p : kNone;
}

// Checks the range before the lookup: team 0 or 1, slot 0 to 31. Outside it the result is null,
// which the team-and-slot queries turn into a default output and a return of 0.
const MatchPlayer* player(u32 team, u32 slot) { return team < 2 && slot < 32 ? mchPlayer(team, slot) : nullptr; }

// Several ability bytes pack more than one field, so callers mask the raw byte. Byte 33, for
// instance, is read once for its low three bits and once for bits 3 and 4. The index k is not
// checked here.
u8 cur(const MatchPlayer& p, u32 k) { return p.abilities.bytes[k]; }
u8 base(const MatchPlayer& p, u32 k) { return p.baseAbilities.bytes[k]; }

// The summary entry of a player in the line-up; null when he is not in it.
const MatchSummaryPlayer* entryOf(u32 team, u32 slot) {
    const MatchSummary* pair = gmoMatchResultPtr();
    // The result is an index into the line-up, not the squad slot that was passed in, and must be
    // bounds-checked before it indexes players.
    const u32 l = gmoPlayerSlot(team & 0xff, slot & 0xff);
    // The limit of 18 also throws out 255, the answer cmqGetPlayerValue treats as no place in the
    // line-up. The team is tested unmasked, so 256 is refused here although the lookup saw it as
    // 0.
    if (!pair || team >= 2 || l >= 18) return nullptr;
    return &pair[team].players[l];
}

// The member pointer picks which s16 field to read, so the stat queries share one rule for a
// missing entry: the output becomes 255 and the return is still 1. Callers must test the value,
// not the return.
int summaryValue(s16* out, u32 team, u32 slot, s16 MatchSummaryPlayer::*field) {
    const MatchSummaryPlayer* e = entryOf(team, slot);
    *out = e ? e->*field : 255;
    return 1;
}

// Packs the team into bit 5 and the slot into bits 0 to 4: team 1, slot 7 gives 32 + 7 = 39.
// cmqGetStatPlayer undoes the same layout, so the two must change together.
u8 key(u32 team, u32 slot) { return u8((team & 1) << 5 | (slot & 31)); }

u8 callSetting() {
    // Without settings the answer is 0, which the name-call tests treat as calls being allowed,
    // since they refuse only 1.
    const u8* s = dbUserDataSoundSettings();
    return s ? s[6] : 0;
}

}  // namespace

// The mask keeps the low seven bits, 0 to 127. The top bit of an ability byte can be a separate
// flag, as it is for byte 20 below.
u8 cmqGetActorAbility5(u32 actor) { return cur(playerOf(actor), 5) & 127; }
u8 cmqGetActorAbility6(u32 actor) { return cur(playerOf(actor), 6) & 127; }

// The output is written on failure too: an unknown player gives 0 with a return of 0, which sets
// him apart from a real value of 0.
int cmqGetPlayerAbility6(u8* out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? cur(*p, 6) & 127 : 0;
    return p != nullptr;
}

int cmqGetPlayerAbility2(u8* out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? cur(*p, 2) & 127 : 0;
    return p != nullptr;
}

// Folds the low three bits of byte 33 into four classes: 0 and 1 give 1, 2 and 3 give 2, 4 and 5
// give 3, 6 and 7 give 4. A missing player also gets class 1, so the return has to be checked.
int cmqGetPlayerAbility33Class(u8* out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? u8(1 + (cur(*p, 33) & 7) / 2) : 1;
    return p != nullptr;
}

// The field runs from 0 to 7, so only 6 and 7 pass.
int cmqIsActorAbility29High(u32 actor) { return (cur(playerOf(actor), 29) & 7) >= 6; }
u8 cmqGetActorAbility20Flag(u32 actor) { return cur(playerOf(actor), 20) >> 7; }
u8 cmqGetActorStrongFoot(u32 actor) { return base(playerOf(actor), 0) & 1; }
u8 cmqGetActorBaseFlag(u32 actor) { return base(playerOf(actor), 17) >> 7; }
u8 cmqGetActorAbility14Flag(u32 actor) { return base(playerOf(actor), 14) >> 7; }
u8 cmqGetActorAbilityBits(u32 actor) { return base(playerOf(actor), 33) >> 3 & 3; }
u8 cmqGetActorAbility29Bits(u32 actor) { return base(playerOf(actor), 29) >> 3 & 7; }
// The mask removes the top bit, which cmqGetActorAbility14Flag reads as a flag; left in, it would
// add 128 to the value handed to mchPercentAbove.
u32 cmqGetActorAbility14Above40(u32 actor) { return mchPercentAbove(base(playerOf(actor), 14) & 127u, 40); }
u32 cmqGetActorAbility21Above50(u32 actor) { return mchPercentAbove(base(playerOf(actor), 21) & 127u, 50); }
u32 cmqGetActorAbility27Above20(u32 actor) { return mchPercentAbove(base(playerOf(actor), 27) & 127u, 20); }
// Takes seven bits of the packed word, starting at bit 2, as an offset from 148, so the result
// lies between 148 and 275. A stored 30 gives 178.
u32 cmqGetActorSizeValue(u32 actor) { return 148 + (playerOf(actor).baseAbilities.packed >> 2 & 127u); }

// Current reserve as a whole percentage of the full stamina, cut towards zero: 3000 of 4000 gives
// 75.
u32 cmqGetActorReservePercent(u32 actor) {
    const MatchPlayer& p = playerOf(actor);
    const s32 start = p.staminaFull, now = p.reserveLevel;
    // A full value of 0 would divide by zero. A reserve above the full value also answers 0 rather
    // than more than 100.
    if (start == 0 || start < now) return 0;
    return u32(s32(100.0f * f32(now) / f32(start)));
}

// Scales the stamina counter by the logic frame rate, so the same number of seconds gives the same
// result at different rates: 30000 at 30 frames gives 100, as does 60000 at 60. The product is
// formed in 64 bits so that the factor 100 cannot overflow.
s32 cmqGetActorTimeValue(u32 actor) {
    // A frame rate of 0 falls back to 30, which also keeps the divisor below from being 0.
    const s32 fps = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    return s32(s64(playerOf(actor).stamina) * 100 / (1000 * fps));
}

// The actor form returns 1 in every case, because playerOf supplies a record even when none is
// found. The team-and-slot form below returns 0 for a missing player.
int cmqGetActorCountA(u32* out, u32 actor) {
    *out = playerOf(actor).matchCounts[0];
    return 1;
}

int cmqGetPlayerCountA(u32* out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? p->matchCounts[0] : 0;
    return p != nullptr;
}

int cmqGetActorCountB(u32* out, u32 actor) {
    *out = playerOf(actor).matchCounts[1];
    return 1;
}

int cmqGetPlayerCountB(u32* out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? p->matchCounts[1] : 0;
    return p != nullptr;
}

// Adds the count carried into the match to the one from this match. The first term is widened to
// u32 so the sum is formed unsigned.
int cmqGetActorCountSum(u32* out, u32 actor) {
    const MatchPlayer& p = playerOf(actor);
    *out = u32(p.matchCounts[0]) + p.carriedCounts[0];
    return 1;
}

int cmqGetPlayerCountSum(u32* out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? u32(p->matchCounts[0]) + p->carriedCounts[0] : 0;
    return p != nullptr;
}

u8 cmqGetActorMatchByte(u32 actor) { return playerOf(actor).inPlay; }
u8 cmqGetActorCareerBit1(u32 actor) { return strictAbsent(actor) ? 0 : playerOf(actor).modeFlags >> 1 & 1; }
u8 cmqGetActorCareerBit4(u32 actor) { return strictAbsent(actor) ? 0 : playerOf(actor).modeFlags >> 4 & 1; }

// The flag counts only while the mode's setting equals 1. Career mode takes that setting from one
// source and every other mode from another, so both have to be kept in step with the mode check.
u8 cmqGetPlayerModeBit0(u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    const u8 setting = gwbGameMode() == GAME_MODE_CAREER ? mdaSetting2Bit() : mdbSetting2Bit();
    return p && setting == 1 ? p->modeFlags & 1 : 0;
}

// Two conditions must hold: the first name-call slot is not -1, and the sound setting is not 1.
// Only the first slot is looked at.
int cmqHasNameCall(u32 actor) {
    if (strictAbsent(actor)) return 0;
    return playerOf(actor).nameCallSlots[0] != -1 && callSetting() != 1;
}

int cmqPlayerHasNameCall(u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    return p && p->nameCallSlots[0] != -1 && callSetting() != 1;
}

u8 cmqGetActorPlayerFlag(u32 actor) { return u8(dbPlayerFlagBit(u16(act(actor).playerId), 0) ? 1 : 0); }

int cmqGetActorInjuryRecord(const u8** out, u32 actor) {
    if (strictAbsent(actor)) {
        *out = nullptr;
        return 0;
    }
    // The team-and-slot form fills the output here, with null if that player does not exist.
    return cmqGetPlayerInjuryRecord(out, act(actor).team, act(actor).slot);
}

// Hands out the address inside the live match record, not a copy. cmqGetInjuryLevel depends on
// this, because it recognises a record by its address.
int cmqGetPlayerInjuryRecord(const u8** out, u32 team, u32 slot) {
    const MatchPlayer* p = player(team, slot);
    *out = p ? reinterpret_cast<const u8*>(&p->injury) : nullptr;
    return p != nullptr;
}

// Pass the pointer obtained from cmqGetPlayerInjuryRecord. A copy has another address, matches
// none of the 64 places and gets level 0 with a return of 1; only a null record returns 0.
int cmqGetInjuryLevel(s32* out, const u8* record) {
    if (!record) {
        *out = 0;
        return 0;
    }
    // The record lies inside a match player: the level is asked by its place.
    for (u32 t = 0; t < 2; ++t)
        for (u32 s = 0; s < 32; ++s)
            if (const MatchPlayer* p = mchPlayer(t, s); p && reinterpret_cast<const u8*>(&p->injury) == record) {
                *out = mchGetInjuryLevel(&p->injury);
                return 1;
            }
    *out = 0;
    return 1;
}

// Walks the side's order list and stops at the first match. On failure the output is left
// untouched, unlike in the queries above, so it may be read only after a return of 1.
int cmqFindSlotByPlayerId(u8* out, u32 team, u32 playerId) {
    const SideTeamRecord* r = mtdSideTeam(int(team));
    if (!r) return 0;
    for (u8 slot : r->order) {
        const MatchPlayer* p = player(team, slot);
        if (p && p->playerId == playerId) {
            *out = slot;
            return 1;
        }
    }
    return 0;
}

s16 cmqGetPlayerValue(u32 team, u32 slot) {
    const u32 l = gmoPlayerSlot(team & 0xff, slot & 0xff);
    // Index 255 means no place in the line-up and answers 0, which a caller cannot tell from a
    // real value of 0.
    return l == 255 ? 0 : gmoPlayerValueA(team, l);
}

int cmqGetActorGoals(s16* out, u32 actor) { return cmqGetPlayerGoals(out, act(actor).team, act(actor).slot); }
int cmqGetPlayerGoals(s16* out, u32 team, u32 slot) {
    return summaryValue(out, team, slot, &MatchSummaryPlayer::goals);
}

// Adds the live goals to the carried ones: 2 in this match and 5 before give 7. It reads the entry
// directly because cmqGetActorGoals would supply 255 for a player outside the line-up, and that
// would end up in the sum.
int cmqGetActorGoalTotal(s16* out, u32 actor) {
    // Without a line-up entry only the carried goals count.
    const MatchSummaryPlayer* e = entryOf(act(actor).team, act(actor).slot);
    *out = s16((e ? e->goals : 0) + playerOf(actor).engineValue);
    return 1;
}

int cmqGetActorStat18(s16* out, u32 actor) { return cmqGetPlayerStat18(out, act(actor).team, act(actor).slot); }
int cmqGetPlayerStat18(s16* out, u32 team, u32 slot) {
    return summaryValue(out, team, slot, &MatchSummaryPlayer::stat18);
}
int cmqGetActorStat4(s16* out, u32 actor) { return cmqGetPlayerStat4(out, act(actor).team, act(actor).slot); }
int cmqGetPlayerStat4(s16* out, u32 team, u32 slot) {
    return summaryValue(out, team, slot, &MatchSummaryPlayer::stat4);
}
int cmqGetPlayerStat10(s16* out, u32 team, u32 slot) {
    return summaryValue(out, team, slot, &MatchSummaryPlayer::stat10);
}
int cmqGetPlayerStat14(s16* out, u32 team, u32 slot) {
    return summaryValue(out, team, slot, &MatchSummaryPlayer::stat14);
}

// The player's part of his side's value in percent: 30 of 120 gives 25. The output is cleared
// first, so every early return leaves 0.
int cmqGetPlayerShare(u32* out, u32 actor) {
    *out = 0;
    if (strictAbsent(actor)) return 0;
    const u32 team = act(actor).team;
    const MatchSummaryPlayer* e = entryOf(team, act(actor).slot);
    const MatchSummary* pair = gmoMatchResultPtr();
    // A side value of 0 has no shares and would divide by zero below.
    if (!e || !pair || pair[team].sideValue == 0) return 0;
    *out = u32(u64(e->playerValue) * 100 / pair[team].sideValue);
    return 1;
}

int cmqGetPlayerOnMinute(u8* out, u32 team, u32 slot) {
    // 255 is kept whole as a marker, while other values lose bit 7: 200 becomes 72. Masking 255 as
    // well would turn it into minute 127.
    const u8 m = mssGetPlayerOnMinute(key(team, slot));
    *out = m == 255 ? 255 : m & 127;
    return 1;
}

int cmqGetPlayerOffMinute(u8* out, u32 team, u32 slot) {
    const u8 m = mssGetPlayerOffMinute(key(team, slot));
    *out = m == 255 ? 255 : m & 127;
    return 1;
}

u8 cmqGetActorOnMinute(u32 actor) {
    // Left unset on purpose of the call below, which writes it on every path.
    u8 m;
    cmqGetPlayerOnMinute(&m, act(actor).team, act(actor).slot);
    return m;
}

u8 cmqGetActorOffMinute(u32 actor) {
    u8 m;
    cmqGetPlayerOffMinute(&m, act(actor).team, act(actor).slot);
    return m;
}

// Splits the current key back into bit 5 for the team and bits 0 to 4 for the slot: 39 gives team
// 1, slot 7.
int cmqGetStatPlayer(u32* team, u32* slot) {
    const u8 k = mssGetCurrentPlayerKey();
    *team = k >> 5 & 1;
    *slot = k & 31;
    return 1;
}
