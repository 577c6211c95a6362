/*
 * Fills the character records of actors 1-22 from the line-up, the match players and the side's
 * kit. An actor number is resolved to a side and a squad slot, then the kit block is linked, then
 * the player's packed ability bits are spread over the record through a field table. Several bytes
 * are computed afterwards from those already written, so the order inside the unpacking matters.
 */
#include "players/player_appearance.h"

#include "console/memory.h"
#include "football/match_conditions.h"
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "players/appearance_fields.h"
#include "players/character_record.h"
#include "players/kit_blocks.h"
#include "players/look_at.h"

#include <cstring>

namespace {

// The appearance block's bytes 2-43 are the record's appearance bytes.
void setAppearanceByte(CharacterRecord* c, u32 k, u8 v) {
    // Block byte 11 lands in appearance[9]; bytes 0 and 1, and those past the array, are dropped.
    if (k >= 2 && k - 2 < sizeof c->appearance) c->appearance[k - 2] = v;
}

void put(CharacterRecord* c, const AppearanceField& f, u32 v) {
    switch (f.dest) {
    case APF_APPEARANCE:
        setAppearanceByte(c, f.index, u8(v));
        // A field wider than 8 bits continues in the next byte, low byte first.
        if (f.width > 8) setAppearanceByte(c, f.index + 1u, u8(v >> 8));
        break;
    case APF_DETAIL:
        if (f.index < sizeof c->detailBytes) c->detailBytes[f.index] = u8(v);
        break;
    default:
        if (f.index < sizeof c->options) c->options[f.index] = u8(v);
    }
}

// Actors 1-11 are side 0's, 12-22 side 1's, in the order of the side's line-up.
bool actorSlot(u32 actor, u32* side, u32* slot) {
    // Actor 11 gives side 0 and line-up place 10; actor 12 gives side 1 and place 0.
    if (actor < 1 || actor > 22) return false;
    const SideTeamRecord* t = mtdSideTeam(int(actor / 12));
    if (!t || t->order[(actor - 1) % 11] >= u32(kSquadSlots)) return false;
    *side = actor / 12;
    *slot = t->order[(actor - 1) % 11];
    return true;
}

void linkKit(u32 actor) {
    CharacterRecord* c = chrByIndex(actor);
    u32 side = 0, slot = 0;
    if (!c || !actorSlot(actor, &side, &slot)) return;
    const u8* b = aprKitBlock(side, c->kind == 0 ? 0 : 1);
    c->kitBlock = mem::addrOf(b);
    c->kitModelId = u16(b[0] | b[1] << 8);
    c->options[13] = b[126];
}

}  // namespace

void pmdUnpackAppearance(u32 actor) {
    CharacterRecord* c = chrByIndex(actor);
    u32 side = 0, slot = 0;
    if (!c || !actorSlot(actor, &side, &slot)) return;
    MatchPlayer* p = mchPlayer(side, slot);
    if (!p) return;
    const u8* tail = p->abilityTail;   // ability bytes 36-71
    c->side = side;
    for (const AppearanceField& f : kAppearanceFields) put(c, f, apfRead(tail, f));
    setAppearanceByte(c, 11, u8(148 + (p->abilities.packed >> 2 & 127u)));
    setAppearanceByte(c, 12, u8(p->abilities.byteA & 127u));
    setAppearanceByte(c, 13, 0);
    setAppearanceByte(c, 17, 0);
    const u32 partA = apfRead(tail, kAppearanceBodyPartA);
    // Byte 25 is read back from the record, so this must follow the table loop. A part value of 3
    // gives 7 when byte 25 is 5 or more, else 6.
    setAppearanceByte(c, 24, u8(2 * partA + (c->appearance[25 - 2] >= 5 ? 1 : 0)));
    c->options[0] = u8(tail[59 - 36] + 1);
    // Kind 0 has this option set in any weather; the others follow the player's own field, and
    // only when it is cold.
    c->options[12] = c->kind == 0 ? 1 : cndIsCold() == 1 ? u8(apfRead(tail, kAppearanceColdSleeves)) : 0;
    // the kit block's cold-weather flag, unless the player's own choice overrides it
    if (const u32 o = apfRead(tail, kAppearanceColdOverride); o == 1 || o == 2) c->options[13] = u8(o - 1);
    else if (const u8* kit = c->kitBlock ? mem::ptr<const u8>(c->kitBlock) : nullptr) c->options[13] = kit[126];
    c->options[16] = c->options[17] = 0;
    // Options 12 and 13 must be final here: either one clears option 18, while only option 12
    // clears option 19.
    c->options[18] = c->options[12] || c->options[13] ? 0 : u8(apfRead(tail, kAppearanceCollar));
    c->options[19] = c->options[12] ? 0 : u8(apfRead(tail, kAppearanceSocks));
    c->options[34] = 0;
    c->shirtName = mem::addrOf(p->shirtName);
    const SideTeamRecord* t = mtdSideTeam(int(side));
    c->options[21] = t && t->extraRoleSlot == slot ? 1 : 0;
    MatchActor* a = mchActor(actor);
    if (MotionController* m = a ? a->controller.get() : nullptr) m->look.kind = 0;
    pmdResetDynamics();
}

void pmdSetupPlayerModel(u32 actor) {
    if (actor < 1 || actor >= u32(kActorCount)) return;
    // The kit comes first because the unpacking may fall back on byte 126 of the linked block.
    linkKit(actor);
    pmdUnpackAppearance(actor);
}

void pmdSetupPlayerModels() {
    for (u32 actor = 1; actor < u32(kActorCount); ++actor) pmdSetupPlayerModel(actor);
}

void pmdSetKitModelAndUnpack(u32 actor, u16 kitModelId) {
    CharacterRecord* c = chrByIndex(actor);
    if (!c) return;
    // The unpacking leaves this id alone, but a later pmdSetupPlayerModel replaces it with the kit
    // block's own.
    c->kitModelId = kitModelId;
    pmdUnpackAppearance(actor);
}
