#include "commentary/character_kind8.h"

#include "gfx3d/model_instance.h"
#include "players/character_record.h"
#include "players/colour_blocks.h"

namespace {

// The part a colour block's first byte shows.
constexpr u8 kBlockPart[17] = {10, 10, 10, 11, 11, 11, 12, 12, 12, 15, 14, 14, 14, 14, 14, 14, 14};

// Shown in part slot 0 only.
constexpr u32 kShown = 1;

}  // namespace

void chrKind8PartSetup(CharacterRecord* c, int, int) {
    ModelInstance* m = c ? c->instance.get() : nullptr;
    if (!m) return;
    for (int part = 0; part < 16; ++part) mdiSetPartVisibility(m, part, 0);
    mdiSetPartVisibility(m, 0, kShown);
    const u8 b = chrColourBlockByte(chrColourBlockOf(c), 0);
    // a block byte past the table shows no block part
    if (b < sizeof kBlockPart) mdiSetPartVisibility(m, kBlockPart[b], kShown);
    if (const u8 e = chrColourBlockByte(0, 7)) mdiSetPartVisibility(m, e, kShown);
    if (c->appearanceFlag & 1) mdiSetPartVisibility(m, 9, kShown);
}

void chrKind8MaterialSetup(CharacterRecord* c) {
    if (!c || !c->instance.get()) return;
    chrApplyBodyMaterial(c);
    chrApplyColourBlockMaterial(c);
}
