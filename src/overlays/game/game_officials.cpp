#include "overlays/game/game_officials.h"

#include "console/log.h"
#include "players/body_shape.h"
#include "players/character_record.h"

#include <cstring>

namespace {
struct OfficialSlot {
    u8 header[20];
    u8 appearance[44];
    u8 params[36];
    u32 kit;
};
OfficialSlot gSlots[kGmoOfficialSlots] = {};

OfficialSlot* slotAt(u32 slot) { return slot < kGmoOfficialSlots ? &gSlots[slot] : nullptr; }
}  // namespace

u8* gmoOfficialHeader(u32 slot) { return slotAt(slot) ? slotAt(slot)->header : nullptr; }
u8* gmoOfficialAppearance(u32 slot) { return slotAt(slot) ? slotAt(slot)->appearance : nullptr; }
u8* gmoOfficialParams(u32 slot) { return slotAt(slot) ? slotAt(slot)->params : nullptr; }
u32* gmoOfficialKit(u32 slot) { return slotAt(slot) ? &slotAt(slot)->kit : nullptr; }

void gmoBuildReferee() {
    CharacterRecord* c = chrByIndex(0);
    if (!c) return;
    const u8* look = gSlots[0].appearance;
    // before any copy the slot is empty: the referee keeps the look he has
    if ((look[0] | look[1] << 8) == 0) return;
    chrSetAppearance(c, look);
    c->side = 0;
    // the model kinds released his model: it is asked for again
    if (c->modelState == 0) c->modelState = 1;
    logf("gmo: referee from official slot 0: actor 0, kind %u, kit %u", unsigned(c->kind), unsigned(c->kitModelId));
}

void gmoOfficialsResetForTest() { std::memset(gSlots, 0, sizeof gSlots); }
