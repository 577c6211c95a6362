/*
 * Decides what each model kind puts into its instance and how it is dressed. chrKindDesc supplies
 * the slot counts that chrBuildModel creates the instance with, plus two callbacks: setup fills
 * the morph and sub-model slots and chooses the visible mesh parts, and restore binds textures and
 * palettes afterwards. Setup expects the instance to exist with its part slots filled, and returns
 * quietly without one. Several kinds also install a table of six level handlers in console memory,
 * which switch slots, sub-models and head textures as the detail level changes.
 */
#include "players/character_kinds.h"

#include "commentary/character_kind8.h"
#include "console/codemap.h"
#include "console/memory.h"
#include "football/teams.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "players/body_cache.h"
#include "players/character_levels.h"
#include "players/character_record.h"
#include "players/kit_model_cache.h"
#include "players/menu_model_kinds.h"
#include "players/model_data_cache.h"
#include "players/shared_data.h"
#include "players/character_palettes.h"
#include "players/texture_binding.h"
#include "screens/setup/character_kind7.h"
#include "stadium/shadow_map.h"

namespace {

// One hex digit stands for each detail level, with level 0 lowest: kNear2 covers levels 0 and 1,
// and kFar4 levels 2 to 5. Together those two cover every level once, which lets a detailed part
// hand over to a simpler one.
constexpr u32 kAll = 0x111111, kNear4 = 0x1111, kNear2 = 0x11, kFar4 = 0x111100, kNone = 0;

u32 gKind6Pair = 0;

ModelInstance* inst(CharacterRecord* c) { return c ? c->instance.get() : nullptr; }
const ModelData* model(u32 addr) { return mem::ptr<const ModelData>(addr); }

// Null until the entry reaches state 2, so the address of an unfinished load is never handed to a
// slot.
const ModelData* bodyModel(CharacterRecord* c) {
    const BodyEntry* e = chrBodyRef(c->index);
    return e && e->state == 2 ? model(e->model) : nullptr;
}
const PlayerModelEntry* headEntry(CharacterRecord* c) {
    const PlayerModelEntry* e = chrModelDataRef(c->index);
    return e && e->state == 2 ? e : nullptr;
}
const ModelData* headModel(CharacterRecord* c) {
    const PlayerModelEntry* e = headEntry(c);
    return e ? model(e->model) : nullptr;
}
// Unlike headEntry this does not wait for state 2. The slot number is only used to work out
// texture ids, and is 0 without an entry.
u32 headSlot(CharacterRecord* c) {
    const PlayerModelEntry* e = chrModelDataRef(c->index);
    return e ? e->slot : 0;
}

// Option byte 31 picks the extra piece; values past 2 would reach the morph models.
s8 extraPiece(const CharacterRecord* c) {
    // The byte is read as signed, so 128-255 come out negative and count as no piece, just as 3
    // and above do.
    const s8 s = s8(c->options[31]);
    return s > 0 && s <= 2 ? s : 0;
}

// This and the helpers below ignore a slot the kind's layout does not have, so the same set-up
// code can serve kinds with fewer slots.
void setMorph(ModelInstance* in, int i, const ModelData* m, int part) {
    if (i >= in->morphCount) return;
    mdiSetMorph(in, i, m);
    mdiSetMorphPart(in, i, part);
}
void shownMorph(ModelInstance* in, int i, int on) {
    if (i < in->morphCount) in->morphs.get()[i].shown = u32(on);
}
void shownSub(ModelInstance* in, int i, int on) {
    if (i < in->subCount) in->subs.get()[i].shown = u32(on);
}
// A slot past partCount leaves the earlier choice in place.
void drawnSlot(ModelInstance* in, int slot) {
    if (slot < in->partCount) in->drawnPart.set(&in->parts.get()[slot]);
}
void shadowSlot(ModelInstance* in, int slot) {
    if (slot < in->extraCount) in->shadowSlot.set(&in->extras.get()[slot]);
}
void setSub(ModelInstance* in, int i, const ModelData* m, int part) {
    if (i >= in->subCount) return;
    mdiSetSub(in, i, m);
    mdiSetSubPart(in, i, part);
}

// The head as sub-model 0 with both its parts, the body and the two shared
// morph models, all shown.
void headAndBody(CharacterRecord* c, ModelInstance* in) {
    setSub(in, 0, headModel(c), 16);
    shownSub(in, 0, 1);
    if (in->subCount > 0) {
        mdiSetSubPartVisible(in, 0, 0, 1);
        mdiSetSubPartVisible(in, 0, 1, 1);
        mdiSetSubCull(in, 0, 1);
    }
    setMorph(in, 0, bodyModel(c), 16);
    setMorph(in, 1, model(chrSharedModel(9)), 17);
    setMorph(in, 2, model(chrSharedModel(8)), 18);
    for (int i = 0; i < 3; ++i) shownMorph(in, i, 1);
}

// The record keeps the callback as a 32-bit value, so the function is passed through
// codemap::resident first.
u32 lightCallback() { return codemap::resident(&stsLightFactorAt); }

// Shows a player at one detail level. The level number is also the index of the part slot to draw,
// which is why the player layout has six of them. The body morph shows at levels 0 and 1, the head
// and the extra piece up to level 2, and the head's second part at level 0 alone.
void playerLevel(CharacterRecord* c, int level) {
    ModelInstance* in = inst(c);
    if (!in) return;
    drawnSlot(in, level);
    shadowSlot(in, level <= 3 ? 1 : 0);
    shownMorph(in, 0, level <= 1);
    shownMorph(in, 1, 0);
    shownMorph(in, 2, 0);
    shownSub(in, 0, level <= 2);
    shownSub(in, 1, level <= 2 && extraPiece(c) != 0);
    if (in->subCount > 0) {
        MdiSubSlot& s = in->subs.get()[0];
        // Part and attach change even where the head is hidden: 16 and 0 up to level 2, 11 and 1
        // at level 3, 0 and 2 from level 4.
        s.part = u8(level <= 2 ? 16 : level == 3 ? 11 : 0);
        s.attach = u8(level <= 2 ? 0 : level == 3 ? 1 : 2);
        mdiSetSubPartVisible(in, 0, 0, 1);
        mdiSetSubPartVisible(in, 0, 1, level == 0);
        mdiSetSubCull(in, 0, level == 0);
        const u32 p = headSlot(c);
        mdiSetSubTexture(in, 0, 113, level == 0 ? 1100 : 1101);
        // The head's slot number selects its texture: slot 7 uses 1407 at level 0 and 1457 at the
        // others. The two ranges lie 50 apart, so slots must stay below 50 to keep them from
        // overlapping.
        mdiSetSubTexture(in, 0, 114, (level == 0 ? 1400 : 1450) + p);
        mdiSetSubTexture(in, 0, 111, (level == 0 ? 1400 : 1450) + p);
    }
    c->detailLevel = u8(level);
}
// A handler receives only the character, so the level is fixed at compile time, with one instance
// for each table entry.
template <int L>
void playerLevelN(CharacterRecord* c) {
    playerLevel(c, L);
}

// Referees have a single part slot and look the same at every level, so this one function fills
// all six table entries and records level 0.
void refereeLevel(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    drawnSlot(in, 0);
    shadowSlot(in, 0);
    for (int i = 0; i < 3; ++i) shownMorph(in, i, 1);
    shownSub(in, 0, 1);
    if (in->subCount > 0) {
        mdiSetSubPartVisible(in, 0, 0, 1);
        mdiSetSubPartVisible(in, 0, 1, 1);
        mdiSetSubCull(in, 0, 1);
        mdiSetSubTexture(in, 0, 113, 1100);
        mdiSetSubTexture(in, 0, 114, 1400 + headSlot(c));
    }
    c->detailLevel = 0;
}

// Only records the level, with 5 stored as 4; nothing in the instance changes.
template <int L>
void plainLevel(CharacterRecord* c) {
    c->detailLevel = u8(L < 5 ? L : 4);
}

// Copies six callbacks into a 24-byte table of 32-bit entries. The table is allocated once and its
// address kept in *slot, but the entries are written again on every call.
u32 handlerTable(u32* slot, ChrKindFn const fns[6]) {
    // rebound after console memory was cleared
    if (!*slot) *slot = mem::addrOf(mem::staticAlloc(24));
    u32* t = mem::ptr<u32>(*slot);
    for (int i = 0; i < 6; ++i) t[i] = codemap::resident(fns[i]);
    return *slot;
}

// Puts the thresholds and handlers in place of the empty table left by chrBuildModel. Player and
// referee set-ups call chrSelectLevel after this, when both are in place.
void setupCommon(CharacterRecord* c, u32 handlers, int lock, int first) {
    chrSetLevelTable(c, chrDetailThresholds(), kChrDetailLevels);
    chrSetLevelHandlers(c, handlers);
    chrSetSetupLock(mem::addrOf(c), lock);
    chrCallHandler(mem::addrOf(c), first);
}

void kind8Setup(CharacterRecord* c) { chrKind8PartSetup(c, 0, 0); }

// The five counts are skeletons, parts, morphs, subs and extras, in that order. A player thus has
// 2 skeletons, 6 part slots, 3 morphs, 2 sub-models and 2 extras.
const CharacterKindDesc kPlayer{2, 6, 3, 2, 2, chrSetupPlayer, chrRestorePlayer, kChrMirrorMap};
const CharacterKindDesc kReferee{2, 1, 3, 1, 2, chrSetupReferee, chrRestoreReferee, kChrMirrorMap};
const CharacterKindDesc kKind3{2, 1, 0, 0, 2, chrSetupKind3, chrRestoreKind3, nullptr};
const CharacterKindDesc kKind4{2, 1, 3, 1, 2, mmsSetupKind4, mmsRestoreKind4, kChrMirrorMap};
const CharacterKindDesc kKind5{2, 1, 3, 1, 2, chrSetupKind5, chrRestoreKind5, nullptr};
const CharacterKindDesc kKind6{2, 1, 0, 2, 2, chrSetupKind6, chrRestoreKind6, nullptr};
const CharacterKindDesc kKind7{2, 1, 0, 0, 0, chrKind7Setup, chrKind7Restore, kChrMirrorMap};
const CharacterKindDesc kKind8{0, 2, 0, 0, 0, kind8Setup, chrKind8MaterialSetup, nullptr};
const CharacterKindDesc kKind9{2, 2, 3, 2, 2, mmsSetupKind9, mmsRestoreKind9, nullptr};
// Indexed by kind, so the order matters: kinds 0 and 1 share the player layout, and 9 and 10 share
// the last one. An entry left out at the end would be null, which chrBuildModel treats as a kind
// it cannot build.
const CharacterKindDesc* const kKinds[kChrKinds] = {&kPlayer, &kPlayer, &kReferee, &kKind3, &kKind4, &kKind5,
                                                    &kKind6,  &kKind7,  &kKind8,   &kKind9, &kKind9};

}  // namespace

// Entry i names the joint that mirrors joint i, and 255 marks a joint without a partner. Pairs
// must point at each other: entry 2 holds 3 and entry 3 holds 2.
const u8 kChrMirrorMap[19] = {255, 255, 3, 2, 5, 4, 255, 8, 7, 10, 9, 255, 13, 12, 15, 14, 255, 18, 17};

const CharacterKindDesc* chrKindDesc(u32 kind) { return kind < kChrKinds ? kKinds[kind] : nullptr; }

// Each of these three functions keeps its own static address, so the tables stay apart while all
// characters using one set of handlers share a table.
u32 chrPlayerLevelHandlers() {
    static u32 at = 0;
    static ChrKindFn const fns[6] = {playerLevelN<0>, playerLevelN<1>, playerLevelN<2>,
                                     playerLevelN<3>, playerLevelN<4>, playerLevelN<5>};
    return handlerTable(&at, fns);
}
u32 chrRefereeLevelHandlers() {
    static u32 at = 0;
    static ChrKindFn const fns[6] = {refereeLevel, refereeLevel, refereeLevel, refereeLevel, refereeLevel, refereeLevel};
    return handlerTable(&at, fns);
}
u32 chrPlainLevelHandlers() {
    static u32 at = 0;
    static ChrKindFn const fns[6] = {plainLevel<0>, plainLevel<1>, plainLevel<2>,
                                     plainLevel<3>, plainLevel<4>, plainLevel<5>};
    return handlerTable(&at, fns);
}
// Only stores the address. chrSetupKind6 reads it during a build, so a pair set later appears once
// the model is built again.
void chrSetKind6ModelPair(u32 record) { gKind6Pair = record; }

// Chooses a player's visible mesh parts from the option bytes and the kit block. Parts 0-42 are
// all hidden first and then switched on one by one, so running it again after a change leaves
// nothing of the earlier choice.
void chrSetPlayerMeshParts(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    const u8* o = c->options;
    // Without a kit block every kit byte reads as 0, which leaves parts 13-19, 41 and 42 hidden.
    const u8* kit = c->kitBlock ? mem::ptr<const u8>(c->kitBlock) : nullptr;
    auto kb = [&](int i) { return kit ? kit[i] : u8(0); };
    auto set = [&](int part, u32 mask) { mdiSetPartVisibility(in, part, mask); };
    for (int p = 0; p <= 42; ++p) set(p, kNone);
    set(0, kAll);
    // Option 13 picks part 4 or 3, and option 21 then picks the near part that goes with it: 22 or
    // 23 beside part 4, 20 or 21 beside part 3.
    if (o[13] == 0) {
        set(4, kAll);
        set(o[21] == 0 ? 22 : 23, kNear2);
    } else {
        set(3, kAll);
        set(o[21] == 0 ? 20 : 21, kNear2);
    }
    if (c->kind == 0) {
        set(26, kNear2);
        set(27, kNear2);
    } else if (c->kind == 1 && o[13] == 0) {
        // For kind 1, part 25 replaces the pair. Otherwise each bit of option 22 swaps one side on
        // its own: a value of 1 shows 28 and 27, and 2 shows 26 and 29.
        if (o[12] != 0) {
            set(25, kNear2);
        } else {
            set(o[22] & 1 ? 28 : 26, kNear2);
            set(o[22] & 2 ? 29 : 27, kNear2);
        }
    }
    // Kind 0 with option 12 set uses one part at all levels. Everyone else has parts 31 and 36
    // near and part 2 from level 2 on.
    if (c->kind == 0 && o[12] != 0) {
        set(1, kAll);
    } else {
        set(2, kFar4);
        set(31, kNear2);
        set(36, kNear2);
    }
    set(30, kAll);
    set(o[15] == 0 ? 7 : 8, kNear4);
    set(o[20] == 0 ? 5 : 11, kNear4);
    // Kit model 256 ignores option 11 and goes by kind. For other kits, an option 11 above 1 shows
    // neither part.
    if (c->kitModelId == 256) set(c->kind == 1 ? 10 : 9, kNear4);
    else if (o[11] == 0) set(10, kNear4);
    else if (o[11] == 1) set(9, kNear4);
    set(o[24] & 1 ? 24 : 12, kNear2);
    if (kb(21)) set(17, kNear2);
    set(6, kNear4);
    if (kb(17)) set(15, kNear2);
    // Value 2 depends on option 15, the same option that chose between parts 7 and 8 above.
    if (kb(25) == 1) set(16, kNear2);
    else if (kb(25) == 2) set(o[15] == 0 ? 18 : 19, kNear2);
    if (kb(15) & 1) set(13, kNear2);
    if (kb(15) & 2) set(14, kNear2);
    if (kb(26) & 1) set(41, kNear2);
    if (kb(26) & 2) set(42, kNear2);
    const s8 s = extraPiece(c);
    // Shared models 2-4 belong to piece 1 and 5-7 to piece 2, one for each body variant 0-2. Piece
    // 2 with variant 1 gives 2 + 3 + 1 = 6. Without a piece, model 2 still fills the slot but is
    // not shown.
    const u32 piece = s ? 2 + 3 * u32(s - 1) + chrBodyModelVariant(c) : 2;
    setSub(in, 1, model(chrSharedModel(piece)), 16);
    shownSub(in, 1, s != 0);
}

void chrSetupPlayer(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    chrSetupGroundShadows(c);
    // Kind 0 with option 12 set takes shared morph models 11 and 10 instead of 9 and 8;
    // chrSetPlayerMeshParts tests the same condition for part 1.
    const bool keeperAlt = c->kind == 0 && c->options[12] != 0;
    setMorph(in, 0, bodyModel(c), 16);
    setMorph(in, 1, model(chrSharedModel(keeperAlt ? 11 : 9)), 17);
    setMorph(in, 2, model(chrSharedModel(keeperAlt ? 10 : 8)), 18);
    const ModelData* head = headModel(c);
    setSub(in, 0, head, 16);
    // A missing head counts as one that does not use texture 101, and gets pass 1.
    if (in->subCount > 0) in->subs.get()[0].pass = u8(head && mdlUsesTexture(head, 101) ? 2 : 1);
    chrSetPlayerMeshParts(c);
    c->lightCallback = lightCallback();
    setupCommon(c, chrPlayerLevelHandlers(), 0, 2);
    chrSelectLevel(c);
}

void chrRestorePlayer(CharacterRecord* c) {
    chrBindTex104(c);
    chrBindNameNumber(c);
    chrBindTex106(c);
    chrBindTex121(c);
    chrBindTex111(c);
    chrBindTex103(c);
    chrBindTex102(c);
    chrBindTex124(c);
    chrBindTex101(c);
    chrBindTex112(c);
    ModelInstance* in = inst(c);
    // Gives 9960 and 9961 for kinds 0 and 1 on side 0, and 9962 and 9963 on the other side. It is
    // set after chrBindTex124, and only if the texture is found.
    const u32 icon = 9960 + 2 * (c->side != 0) + (c->kind != 0);
    if (in && in->partCount > 0 && txmFind(icon)) {
        const MdiPartSlot& p = in->parts.get()[0];
        if (p.model.get()) mdlSetSlotTextureAndPalette(p.model.get(), p.work.get(), 124, icon);
    }
}

void chrSetupReferee(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    chrSetupGroundShadows(c);
    setMorph(in, 0, bodyModel(c), 16);
    setMorph(in, 1, model(chrSharedModel(9)), 17);
    setMorph(in, 2, model(chrSharedModel(8)), 18);
    setSub(in, 0, headModel(c), 16);
    // Everything is hidden first, so whichever of parts 11 and 12 option 13 does not pick stays
    // hidden.
    for (int p = 0; p <= 12; ++p) mdiSetPartVisibility(in, p, kNone);
    mdiSetPartVisibility(in, 0, 0x11111);
    mdiSetPartVisibility(in, c->options[13] == 0 ? 11 : 12, 0x11111);
    mdiSetPartVisibility(in, 8, 0x11110);
    mdiSetPartVisibility(in, 7, 0x11110);
    setupCommon(c, chrRefereeLevelHandlers(), 0, 0);
    chrSelectLevel(c);
    c->lightCallback = lightCallback();
}

void chrRestoreReferee(CharacterRecord* c) {
    chrBindTex111(c);
    chrBindTex103(c);
    chrBindTex102(c);
    chrBindTex101(c);
}

void chrSetupKind3(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    chrSetupGroundShadows(c);
    for (int p = 0; p <= 6; ++p) mdiSetPartVisibility(in, p, kNone);
    mdiSetPartVisibility(in, 0, 0x11111);
    // The body id wraps onto parts 1-4, so id 6 shows part 3; the model id wraps onto parts 5 and
    // 6.
    mdiSetPartVisibility(in, 1 + chrBodyId(c) % 4, 0x11111);
    // Has to come before the next line, which reads the model id: skin tone 3 forces id 1 and
    // therefore part 6.
    if (chrSkinTone(c) == 3) chrSetModelId(c, 1);
    mdiSetPartVisibility(in, 5 + chrModelId(c) % 2, 0x11111);
    c->lightCallback = lightCallback();
}

void chrRestoreKind3(CharacterRecord* c) {
    const u32 n = c->index;
    // The palette id includes the character's index, so index 4 owns 9154 and characters do not
    // overwrite each other's skin. It is built before the instance is pointed at it.
    chrBuildSkinPalette(c, 9150 + n);
    if (ModelInstance* in = inst(c)) {
        mdiSetPalette(in, 113, 9150 + n);
        mdiSetTexture(in, 113, 1100);
    }
    chrBindTex101(c);
}

void chrSetupKind5(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    chrSetupGroundShadows(c);
    headAndBody(c, in);
    // Only parts 11-16 are hidden. A part outside both this range and the table below keeps the
    // visibility it already had.
    for (int p = 11; p <= 16; ++p) mdiSetPartVisibility(in, p, kNone);
    const struct {
        int part;
        u32 mask;
    } parts[] = {{0, 0x11111}, {39, 0x11111}, {38, 0x1111}, {3, 0x1111},   {40, 0x1111},
                 {41, 0x1111}, {7, 0x1111},   {19, 0x11111}, {20, 0x11111}, {1, 0x1111}};
    for (auto p : parts) mdiSetPartVisibility(in, p.part, p.mask);
    setupCommon(c, chrPlainLevelHandlers(), 0, 0);
    c->lightCallback = lightCallback();
}

void chrRestoreKind5(CharacterRecord* c) {
    // Changes the record itself: option 7 is still 3 after the binds have run.
    c->options[7] = 3;
    chrBindTex111(c);
    chrBindTex103(c);
    chrBindTex102(c);
    chrBindTex101(c);
    chrSetModelTexture(c, 104, 9902);
}

void chrSetupKind6(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    chrSetupGroundShadows(c);
    // the pair's owner may not have set it: the sub-models stay empty then
    if (gKind6Pair && mem::contains(gKind6Pair, 8)) {
        // Two steps of indirection: the record's second word is the address of the pair, and each
        // address is checked for 8 readable bytes before use.
        const u32 pair = mem::ptr<const u32>(gKind6Pair)[1];
        if (pair && mem::contains(pair, 8)) {
            // The order is crossed: the pair's second word goes to sub-model 0 and its first to
            // sub-model 1.
            setSub(in, 0, model(mem::ptr<const u32>(pair)[1]), 16);
            setSub(in, 1, model(mem::ptr<const u32>(pair)[0]), 16);
            shownSub(in, 0, 1);
            shownSub(in, 1, 1);
        }
    }
    // The 1 takes the set-up lock, so chrSetupLock reports this character as locked until
    // something clears it, as the next build does.
    setupCommon(c, chrPlainLevelHandlers(), 1, 0);
    c->lightCallback = lightCallback();
}

void chrRestoreKind6(CharacterRecord* c) {
    chrSetModelTexture(c, 104, 9904);
    chrSetModelTexture(c, 102, 9905);
    chrSetModelTexture(c, 100, 9906);
    chrSetModelTexture(c, 113, 9907);
}

namespace {

// The menu figures' common set-up: head, body and the shared morph models,
// and the parts a menu shows.
void menuFigure(CharacterRecord* c, ModelInstance* in) {
    chrSetupGroundShadows(c);
    headAndBody(c, in);
    const struct {
        int part;
        u32 mask;
    } parts[] = {{0, 0x20011111}, {28, 0x20011111}, {27, 0x20001111}, {3, 0x20001111}, {29, 0x20001111},
                 {30, 0x20001111}, {5, 0x20001111},  {15, 0x20011111}, {16, 0x20011111}, {1, 0x20001111}};
    // Nothing is hidden beforehand, so parts missing from the table keep the visibility they had.
    for (auto p : parts) mdiSetPartVisibility(in, p.part, p.mask);
    c->lightCallback = lightCallback();
}

// Number colours of the kits' number styles, 0-14.
constexpr u32 kNumberColours[15] = {0x434343, 0x6295D9, 0xCC1E2B, 0xEDB2C1, 0xB2F86E, 0x7CDDFF, 0xE6E464, 0xFFFFFF,
                                    0xC1C1C1, 0x839BBB, 0xB65A63, 0xAB6CB2, 0x23AE3C, 0xF5FF87, 0xFFCD1C};
// Swaps red and blue and sets full alpha: style 2, 0xCC1E2B, becomes 0xFF2B1ECC. Styles from 15 up
// give white.
u32 numberColour(u32 style) {
    const u32 rgb = style < 15 ? kNumberColours[style] : 0xFFFFFF;
    return (rgb >> 16 & 0xff) | (rgb & 0xff00) | (rgb & 0xff) << 16 | 0xff000000u;
}

}  // namespace

void mmsSetupKind4(CharacterRecord* c) {
    if (ModelInstance* in = inst(c)) menuFigure(c, in);
}

void mmsSetupKind9(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    menuFigure(c, in);
    // kinds 9 and 10: the collar piece of option 31
    const s8 s = s8(c->options[31]);
    // Option 1 with variant 2 gives entry 4, and option 2 with variant 0 gives entry 5. Option 0
    // loads entry 2 and leaves it hidden.
    const u32 entry = s ? u32(2 + 3 * (s - 1) + chrBodyModelVariant(c)) : 2;
    setSub(in, 1, model(chrSharedModel(entry)), 16);
    shownSub(in, 1, s ? 1 : 0);
}

void mmsRestoreKind4(CharacterRecord* c) {
    c->options[7] = 3;
    chrBindTex111(c);
    chrBindTex103(c);
    chrBindTex102(c);
    chrBindTex101(c);
    chrBindTex124(c);
    // a style nibble of 15 has no colour: white leaves the palette as it is
    const u8 style = dbSideKitNumberStyle(c->side);
    TexImage* t = txmFind(36020);
    txmClutModulate(t, t, numberColour(style & 15), 0, 32);
    txmClutModulate(t, t, numberColour(style >> 4), 32, 32);
}

// Binds as mmsRestoreKind4 does, but without texture 124 or the number colours, and gives 104 the
// same fixed texture whichever side the figure is on.
void mmsRestoreKind9(CharacterRecord* c) {
    c->options[7] = 3;
    chrBindTex111(c);
    chrBindTex103(c);
    chrBindTex102(c);
    chrBindTex101(c);
    chrSetModelTexture(c, 104, 30000);
}
