/*
 * Fills the table of match players, 32 slots for each of two sides, from a table of squad ids.
 * mchSetupMatchSquads refreshes the ids, unless a session keeps those it received, and then has
 * every record built. mchBuildMatchPlayers works in passes that must keep their order: first the
 * records themselves, then the pair values, which may read both players' abilities, and last the
 * shirt numbers for players still without one. Both tables are allocated on first use and shared
 * by all callers through mchPlayer and mchSquadIds.
 */
#include "match/match_players.h"

#include "competition/career_players.h"
#include "competition/career_record.h"
#include "competition/league_meetings.h"
#include "competition/mode_blocks.h"
#include "competition/competition_predicates.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/players.h"
#include "football/squads.h"
#include "net/session_data.h"
#include "overlays/career/career.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/netlib/netlib.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "screens/setup/setup_flow.h"

#include <array>
#include <cstring>

namespace {

MatchPlayer* gPlayers = nullptr;
MatchSquadIds* gIds = nullptr;

constexpr u32 kSourceDefault = 0, kSourceAttract = 2;

MatchPlayer* players() {
    if (!gPlayers) gPlayers = static_cast<MatchPlayer*>(mem::staticAlloc(sizeof(MatchPlayer) * 2 * kSquadSlots));
    return gPlayers;
}

constexpr u32 kGameModeSession = 16;

bool attractCycle() { return flowGetMode(0) == FLOW_ATTRACT; }
u32 source() { return attractCycle() ? kSourceAttract : kSourceDefault; }
bool onlinePlay() { return flowGetMode(0) == FLOW_ONLINE_A || flowGetMode(0) == FLOW_ONLINE_B; }
bool resident(s32 area, s32 overlay) { return ovlGetAreaOverlay(area) == overlay; }
bool programmeResident() { return resident(kLpoArea, kLpoOverlay); }

// A multi-console session keeps the squads it received when its data says so.
bool sessionKeepsSquads() {
    // Both flag bytes count: bit 3 of the second must be set and bit 3 of the first clear,
    // otherwise the ids are read from the squads again.
    if (gwbGameMode() != kGameModeSession) return false;
    const u8* f = sessDataFlags();
    return (f[1] & 8) && !(f[0] & 8);
}

// Injuries carried in from the mode's data.
bool modeKeepsInjuries(u32 mode) {
    return mode == GAME_MODE_CUP || mode == GAME_MODE_LEAGUE || mode == GAME_MODE_CAREER_LEAGUE ||
           mode == GAME_MODE_CAREER || mode == GAME_MODE_COMPETITION;
}

// Where the understanding of two squad mates comes from; none leaves the bytes.
enum class PairSource { None, CareerLeague, Career, Programme, Mean };

PairSource pairSource() {
    // The order decides: the two career modes win over a resident programme overlay, and the mean
    // is used only when neither applies.
    const u32 mode = gwbGameMode();
    if (mode == GAME_MODE_CAREER_LEAGUE) return PairSource::CareerLeague;
    if (mode == GAME_MODE_CAREER) return PairSource::Career;
    if (programmeResident()) return PairSource::Programme;
    if (mstMatchStartKind() == 6) return PairSource::Mean;
    return PairSource::None;
}

u8 pairValue(PairSource from, u32 a, u32 b, const MatchPlayer* pa, const MatchPlayer* pb) {
    switch (from) {
    case PairSource::CareerLeague: return u8(lpoPairValueCareer(a, b));
    case PairSource::Career: return mdaPlayerPairValue(a, b);
    case PairSource::Programme: return u8(lpoPairValue(a, b));
    default:
        // A player paired with himself or with an empty slot gets 0. Otherwise the value is the
        // mean of ability 23 of both, rounded down: 80 and 71 give 75.
        if (a == b || !a || !b) return 0;
        return u8((mchAbility(pa->baseAbilities, 23) + mchAbility(pb->baseAbilities, 23)) / 2);
    }
}

u8 shirtNumber(TeamId team, u32 side, u32 slot) {
    u8 n;
    if (attractCycle()) n = dbSquadShirtNumber(team, slot, kSourceAttract);
    else if (onlinePlay()) n = u8(side == 0 ? nloShirtNumberSide0(slot) : nloShirtNumberSide1(slot));
    else n = dbSquadShirtNumber(team, slot, kSourceDefault);
    // A user team's own record overrides the number chosen above, whichever source that came from.
    if (team == kUserTeamA || team == kUserTeamB)
        if (const UserTeamRecord* u = dbUserTeamRecord(team)) n = u->shirtNumbers[slot % kSquadSlots];
    return n;
}

// Bits 1, 3 and 4 of the mode flags: each query followed by its companion.
using BitQuery = int (*)(u32, u32);
using BitNext = void (*)(u32, u32);
// The companion runs after its query whether or not the bit was set, and before the next query.
// First and third queries true give 2 | 16 = 18.
u8 sideBits(u32 id, u32 side, std::array<BitQuery, 3> query, std::array<BitNext, 3> next) {
    constexpr u8 kBits[3] = {2, 8, 16};
    u8 f = 0;
    for (int k = 0; k < 3; ++k) {
        if (query[k](id, side)) f |= kBits[k];
        next[k](id, side);
    }
    return f;
}

// Mode flags and values of a player, and the ability block the mode gives
// him (null: the database's).
const u8* modeData(MatchPlayer* p, u32 side, u32 slot, u32 id) {
    const u32 mode = gwbGameMode();
    if (mode == GAME_MODE_CAREER) {
        // Leaving here keeps the values the builder has already set: -1, -1, 255 and no flags.
        if (!resident(kFaoArea, kFaoOverlay)) return nullptr;
        const u32 b = side;   // no service names the career's side byte: the side itself
        u8 f = sideBits(id, b, {faoModeBit1, faoModeBit3, faoModeBit4},
                        {faoModeBit1Next, faoModeBit3Next, faoModeBit4Next});
        p->modeValueA = s16(faoModeValueA(id, slot));
        p->modeValueB = s16(faoModeValueB(id));
        p->modeValueC = u8(faoModeValueC(id));
        f |= u8(faoModeBit0(id) ? 1 : 0);
        // Bit 2 is for the career's own player alone, while the career is active and flag bit 0 or
        // 91 is set.
        if (mdaIsActive() == 1 && id == mdaCareerPlayerId() && (mdaFlagBit(0) || mdaFlagBit(91))) f |= 4;
        p->modeFlags = f;
        return static_cast<const u8*>(faoPlayerRecord(id));
    }
    if (mode == kGameModeSession || !programmeResident() || lpoProgState() == 0) return nullptr;
    if (!resident(kLcoArea, kLcoOverlay)) return nullptr;
    const u32 b = mdbSideByte(side);
    u8 f = sideBits(id, b, {lcoModeBit1, lcoModeBit3, lcoModeBit4},
                    {lcoModeBit1Next, lcoModeBit3Next, lcoModeBit4Next});
    const u8* block = nullptr;
    // Outside this case only the three side bits are stored; the block stays null, so the
    // abilities come from the database.
    if (lpoProgState() == 2 && mdbIsLeagueContext() == 1) {
        p->modeValueA = s16(lcoModeValueA(id, slot));
        p->modeValueB = s16(lcoModeValueB(id));
        p->modeValueC = u8(lcoModeValueC(id));
        f |= u8(lcoModeBit0(id) ? 1 : 0);
        f |= u8(lcoModeBit2(id) ? 4 : 0);
        block = static_cast<const u8*>(lcoPlayerRecord(id));
    }
    p->modeFlags = f;
    return block;
}

// The whole field is cleared and at most size - 1 characters are copied, so the text is always
// terminated; a null source gives an empty one.
void copyText(char* dst, u32 size, const char* src) {
    std::memset(dst, 0, size);
    if (src) std::strncpy(dst, src, size - 1);
}

}  // namespace

MatchPlayer* mchPlayer(u32 side, u32 slot) {
    return side < 2 && slot < u32(kSquadSlots) ? &players()[side * kSquadSlots + slot] : nullptr;
}

MatchSquadIds* mchSquadIds() {
    if (!gIds) gIds = mem::staticRecord<MatchSquadIds>();
    return gIds;
}

// Side and slot wrap instead of being refused, unlike in mchPlayer: slot 33 writes slot 1. The id
// is cut to 16 bits.
void mchSetSquadId(u32 side, u32 slot, u32 id) { mchSquadIds()->ids[side % 2][slot % kSquadSlots] = u16(id); }

void mchSetupMatchSquads() {
    const MatchSetup* setup = mstSetup();
    if (!sessionKeepsSquads()) {
        for (u32 side = 0; side < 2; ++side)
            for (u32 slot = 0; slot < u32(kSquadSlots); ++slot)
                mchSquadIds()->ids[side][slot] = dbSquadPlayerId(setup->teamId[side], slot, source());
    }
    mchBuildMatchPlayers();
}

void mchBuildMatchPlayers() {
    const MatchSquadIds* ids = mchSquadIds();
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < u32(kSquadSlots); ++slot) mchBuildMatchPlayer(side, slot, ids->ids[side][slot]);
    // Runs once all records of both sides stand, because the mean reads the base abilities of both
    // players and building a record clears its pair values.
    if (const PairSource from = pairSource(); from != PairSource::None)
        for (u32 side = 0; side < 2; ++side)
            for (u32 k = 0; k < u32(kSquadSlots); ++k)
                for (u32 l = 0; l < u32(kSquadSlots); ++l) {
                    MatchPlayer* pk = mchPlayer(side, k);
                    pk->pairValues[l] = pairValue(from, ids->ids[side][k], ids->ids[side][l], pk, mchPlayer(side, l));
                }
    // Hands the lowest free number from 0 to 31 to each player whose number is 255. With 0, 1 and
    // 3 taken he gets 2. The search cannot fail: a side has 32 slots and the player asking holds
    // no number, so at most 31 are in use.
    for (u32 side = 0; side < 2; ++side) {
        bool used[32] = {};
        for (u32 slot = 0; slot < u32(kSquadSlots); ++slot) {
            const MatchPlayer* p = mchPlayer(side, slot);
            if (p->playerId && p->shirtNo < 32) used[p->shirtNo] = true;
        }
        for (u32 slot = 0; slot < u32(kSquadSlots); ++slot) {
            MatchPlayer* p = mchPlayer(side, slot);
            if (!p->playerId || p->shirtNo != 255) continue;
            for (u8 n = 0; n < 32; ++n)
                if (!used[n]) {
                    used[n] = true;
                    p->shirtNo = n;
                    // The number is held in four places that must agree: the record, both
                    // snapshots and ability byte 59, which lies at index 23 of the tail because
                    // the tail starts at byte 36.
                    p->abilities.shirtNo = p->baseAbilities.shirtNo = n;
                    p->abilityTail[59 - 36] = n;
                    break;
                }
        }
    }
}

void mchFillAbilitySnapshot(AbilitySnapshot* s, const u8* a) {
    std::memcpy(s->bytes, a, 36);
    const u32 nine = rdU16(a + 60) & 0x1ff;
    // Bit 1 of the old word is kept and all else replaced. Byte 36 holding 70 and a 9-bit value of
    // 25 give 280 + 12800 = 13080, plus bit 1 if it was set.
    s->packed = (s->packed & 2u) | u32(a[36] & 127) << 2 | nine << 9;
    s->byteA = u8((a[37] & 127) | (nine < 31 ? 0x80 : 0));
    // The top two bits keep what they held, so a caller wanting them clear must zero the snapshot
    // first, as mchBuildMatchPlayer does.
    s->byteB = u8((s->byteB & 0xc0) | (a[61] >> 1 & 31) | (nine == 30 ? 0x20 : 0));
}

// Rebuilds one record from nothing. Called alone it leaves the pair values at 0, since only
// mchBuildMatchPlayers fills them.
void mchBuildMatchPlayer(u32 side, u32 slot, u32 id) {
    MatchPlayer* p = mchPlayer(side, slot);
    if (!p) return;
    const TeamId team = mstSetup()->teamId[side];
    // Saved before the record is cleared, as the injury may have to survive the rebuild.
    const InjuryRecord carried = p->injury;
    std::memset(p, 0, sizeof *p);
    for (s32& n : p->nameCallSlots) n = -1;
    p->playerId = u16(dbUserTeamPlayerSourceId(id));
    // Ids 6000 to 28671 are treated as an empty slot for names, number and abilities, though
    // playerId above is still derived from the id itself.
    const u32 use = (id >= 6000 && id <= 28671) ? 0 : id;
    copyText(p->name, sizeof p->name, use ? dbPlayerNameTextForTeam(use, team) : nullptr);
    copyText(p->shirtName, sizeof p->shirtName, use ? dbPlayerShirtNameForTeam(use, team) : nullptr);
    p->shirtNo = use ? shirtNumber(team, side, slot) : 255;
    p->isEmpty = u8(use == 0 || dbPlayerIsEmpty(use) ? 1 : 0);
    p->condition = 2;
    p->inPlay = 1;
    // In the other modes the cleared injury stays, so the player starts fit. A carried injury
    // begins the match with no healing counted.
    if (modeKeepsInjuries(gwbGameMode())) {
        p->injury = carried;
        p->injury.healing = 0;
    }
    for (s32& t : p->eventTimes) t = -1;
    p->modeValueA = -1;
    p->modeValueB = -1;
    p->modeValueC = 255;
    const u8* ab = modeData(p, side, slot, use);
    // The mode gave no block: the database record serves, or the empty record when there is none,
    // so ab always points at something to copy.
    if (!ab) {
        const PlayerRecord* rec = dbPlayerRecordOrEmpty(use, 0);
        ab = rec ? rec->abilities.bytes : dbEmptyPlayerRecord()->abilities.bytes;
    }
    p->abilityWord30 = u16(rdU16(ab + 60) & 0x1ff);
    // Copies ability bytes 36 to 71, so any block modeData returns must be at least 72 bytes long.
    std::memcpy(p->abilityTail, ab + 36, 36);
    mchFillAbilitySnapshot(&p->abilities, ab);
    p->abilities.shirtNo = p->shirtNo;
    p->abilityTail[59 - 36] = p->shirtNo;
    // Taken last, so that the base snapshot includes the shirt number.
    p->baseAbilities = p->abilities;
}

void mchRestoreStamina() {
    for (u32 i = 0; i < 2 * u32(kSquadSlots); ++i) players()[i].stamina = players()[i].staminaHold;
}

u32 mchPercentAbove(u32 value, u32 floor) {
    // A floor of 100 or more is refused, which keeps the divisor above 0. The result is not
    // capped: with floor 50, 75 gives 50 and 120 gives 140.
    if (value <= floor || floor >= 100) return 0;
    return (value - floor) * 100 / (100 - floor);
}

u32 mchAbility(const AbilitySnapshot& s, u32 k) {
    // Bit 7 of a stored byte is not part of the value. An index above 37 reads as 0.
    if (k < 36) return s.bytes[k] & 127u;
    if (k == 36) return s.packed >> 2 & 127u;
    if (k == 37) return s.byteA & 127u;
    return 0;
}
