#include "match/match_players.h"

#include "console/memory.h"
#include "football/database.h"
#include "football/players.h"
#include "football/squads.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

MatchPlayer* gPlayers = nullptr;
MatchSquadIds* gIds = nullptr;

constexpr u32 kSourceDefault = 0, kSourceAttract = 2;

MatchPlayer* players() {
    if (!gPlayers) gPlayers = static_cast<MatchPlayer*>(mem::staticAlloc(sizeof(MatchPlayer) * 2 * kSquadSlots));
    return gPlayers;
}

bool attractCycle() { return flowGetMode(0) == FLOW_ATTRACT; }
u32 source() { return attractCycle() ? kSourceAttract : kSourceDefault; }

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

void mchSetSquadId(u32 side, u32 slot, u32 id) { mchSquadIds()->ids[side % 2][slot % kSquadSlots] = u16(id); }

void mchSetupMatchSquads() {
    const MatchSetup* setup = mstSetup();
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < u32(kSquadSlots); ++slot)
            mchSquadIds()->ids[side][slot] = dbSquadPlayerId(setup->team[side], slot, source());
    mchBuildMatchPlayers();
}

void mchBuildMatchPlayers() {
    const MatchSquadIds* ids = mchSquadIds();
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < u32(kSquadSlots); ++slot) mchBuildMatchPlayer(side, slot, ids->ids[side][slot]);
    if (mstMatchStartKind() == 6) {
        for (u32 side = 0; side < 2; ++side)
            for (u32 k = 0; k < u32(kSquadSlots); ++k)
                for (u32 l = 0; l < u32(kSquadSlots); ++l) {
                    const u16 a = ids->ids[side][k], b = ids->ids[side][l];
                    u8 v = 0;
                    if (a != b && a && b)
                        v = u8((mchAbility(mchPlayer(side, k)->baseAbilities, 23) +
                                mchAbility(mchPlayer(side, l)->baseAbilities, 23)) / 2);
                    mchPlayer(side, k)->pairValues[l] = v;
                }
    }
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
    s->packed = (s->packed & 2u) | u32(a[36] & 127) << 2 | nine << 9;
    s->byteA = u8((a[37] & 127) | (nine < 31 ? 0x80 : 0));
    s->byteB = u8((s->byteB & 0xc0) | (a[61] >> 1 & 31) | (nine == 30 ? 0x20 : 0));
}

void mchBuildMatchPlayer(u32 side, u32 slot, u32 id) {
    MatchPlayer* p = mchPlayer(side, slot);
    if (!p) return;
    const TeamId team = mstSetup()->team[side];
    std::memset(p, 0, sizeof *p);
    for (s32& n : p->nameCallSlots) n = -1;
    p->playerId = u16(id);
    const u32 use = (id >= 6000 && id <= 28671) ? 0 : id;
    copyText(p->name, sizeof p->name, use ? dbPlayerNameTextForTeam(use, team) : nullptr);
    copyText(p->shirtName, sizeof p->shirtName, use ? dbPlayerShirtNameForTeam(use, team) : nullptr);
    p->shirtNo = use ? dbSquadShirtNumber(team, slot, source()) : 255;
    const PlayerRecord* rec = dbPlayerRecordOrEmpty(use, 0);
    const u8* ab = rec ? rec->abilities.bytes : dbEmptyPlayerRecord()->abilities.bytes;
    p->abilityWord30 = u16(rdU16(ab + 60) & 0x1ff);
    p->isEmpty = u8(use == 0 || dbPlayerIsEmpty(use) ? 1 : 0);
    p->condition = 2;
    p->inPlay = 1;
    for (s32& t : p->eventTimes) t = -1;
    p->modeValueA = -1;
    p->modeValueB = -1;
    p->modeValueC = 255;
    std::memcpy(p->abilityTail, ab + 36, 36);
    mchFillAbilitySnapshot(&p->abilities, ab);
    p->abilities.shirtNo = p->shirtNo;
    p->abilityTail[59 - 36] = p->shirtNo;
    p->baseAbilities = p->abilities;
}

void mchRestoreStamina() {
    for (u32 i = 0; i < 2 * u32(kSquadSlots); ++i) players()[i].stamina = players()[i].staminaHold;
}

u32 mchPercentAbove(u32 value, u32 floor) {
    if (value <= floor || floor >= 100) return 0;
    return (value - floor) * 100 / (100 - floor);
}

u32 mchAbility(const AbilitySnapshot& s, u32 k) {
    if (k < 36) return s.bytes[k] & 127u;
    if (k == 36) return s.packed >> 2 & 127u;
    if (k == 37) return s.byteA & 127u;
    return 0;
}
