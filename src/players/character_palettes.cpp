/*
 * Puts together each character's palettes, addressed by id plus character index, from shared
 * family palettes by copying, blending and tinting ranges of entries. The looks and options in the
 * record choose the sources. Head and facial hair share one palette but fill separate ranges, so
 * either may be rebuilt alone, while the skin blend needs a finished skin palette. The restore
 * functions run the same builders again over the character list, and the boot builder takes its
 * colours from the table kept here.
 */
#include "players/character_palettes.h"

#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "players/body_cache.h"
#include "players/character_record.h"
#include "players/kit_cache_calls.h"
#include "players/model_data_cache.h"
#include "players/texture_binding.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kSkinFamilies = 1103, kHairFamilies = 1201, kBlank = 9101;
// Each number is the last shade of its group, so a group has one shade more. The 17 groups add up
// to 62 values, 0 to 61, which is why custom colours begin at 62.
constexpr s8 kColourGroups[17] = {6, 6, 6, 1, 5, 1, 3, 1, 4, 4, 4, 4, 0, 0, 0, 0, 0};
constexpr u16 kTints[8] = {0xffff, 0x9ce7, 0x801b, 0xe520, 0x9b5f, 0xa264, 0xe411, 0xf300};
constexpr u8 kFacialHairOpacity[4][4] = {{128, 128, 133, 144}, {255, 255, 255, 255}, {192, 192, 197, 208}, {160, 160, 165, 176}};
// Tone index to head palette: tone 0 reads 1201 + 2 = 1203.
constexpr u8 kHeadSource[6] = {2, 0, 3, 1, 4, 5};
// The pieces lie end to end and add up to 256, the whole palette. Changing one size shifts every
// later piece.
constexpr u8 kBootPieceSizes[kBootPieces] = {33, 32, 32, 32, 32, 32, 32, 16, 15};
constexpr int kCustomColour = 62;

struct BootColourTable {
    u16 colour[kBootModels][kBootColourways][kBootPieces];
    u8 flags[kBootModels][8];
};
BootColourTable gBoots;

u8 skinColour(CharacterRecord* c) { return c->appearance[6]; }
u8 facialHair(CharacterRecord* c) { return c->appearance[7]; }
u8 hairColour(CharacterRecord* c) { return c->appearance[8]; }

u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

// Value c (0-61) as a colour group and a shade within it.
void groupOf(int c, int* group, int* shade) {
    // Value 9 passes the 7 shades of group 0 and ends as group 1, shade 2. Values past the last
    // group are held at its last shade.
    int i = 0;
    for (; i < 16 && c > kColourGroups[i]; ++i) c -= kColourGroups[i] + 1;
    *group = i;
    *shade = std::min<int>(c, kColourGroups[i]);
}

void shade(u32 dst, u32 base, int value, int first, int count) {
    int i, c;
    groupOf(value, &i, &c);
    // A group of one shade is a plain copy of its family palette. Otherwise the group's palette is
    // blended with the next one: value 9 blends base + 1 and base + 2 at step 2 of 7.
    if (kColourGroups[i] == 0) txmClutCopyEntriesById(dst, first, base + u32(i), first, count);
    else txmClutBlendById(dst, base + u32(i), base + u32(i) + 1, c, kColourGroups[i] + 1, first, count);
}

// The custom colour's channels come as 0-63 and widen in single precision (21 gives 85).
u32 customColour(CharacterRecord* c) {
    auto widen = [](u8 v) { return u32(f32(v) * 4.047619f); };
    // Channel bytes above 63 would widen past 255 and spill into the neighbouring channel, hence
    // the limit on each.
    return rgba(std::min(widen(c->options[37]), 255u), std::min(widen(c->options[38]), 255u),
                std::min(widen(c->options[39]), 255u), 0);
}

void rangeOr(u32 p, u8 pick, int first, int count) {
    txmClutCopyEntriesById(p, first, pick < 16 ? kSkinFamilies + pick : kBlank, first, count);
}

// A tint index outside the table leaves the range as it is.
void tint(u32 p, s8 index, int first, int count) {
    if (index >= 0 && index < 8) txmClutTint5551ById(p, kSkinFamilies, kTints[index], first, count);
}

u32 skinId(CharacterRecord* c) { return 9150 + c->index; }

// Accepts a null texture and refuses an index past the palette's end, so callers can pass a lookup
// result straight in.
bool entryColour(const TexImage* t, int i, u8 out[4]) {
    if (!t || i >= txmClutEntryCount(t)) return false;
    std::memcpy(out, txmClutEntry(t, i), 4);
    return true;
}

const BodyEntry* readyBody(CharacterRecord* c) {
    const BodyEntry* b = chrBodyRef(c->index);
    return b && b->state == 2 ? b : nullptr;
}

// Gives the body's texture the palette of the character's skin tone; nothing happens until the
// body entry has reached state 2 and both textures are found.
void copyBodySkin(CharacterRecord* c) {
    const BodyEntry* b = readyBody(c);
    TexImage* dst = b ? txmFind(2100 + b->slot) : nullptr;
    const TexImage* src = txmFind(2006 + u32(chrSkinToneIndex(c)));
    if (dst && src) txmCopyClut(dst, src);
}

template <typename F>
void forBuilt(F f) {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->modelState == 2) f(c);
}

}  // namespace

int chrSkinToneIndex(CharacterRecord* c) { return std::min<int>(chrSkinTone(c), 5); }
int chrBootModelIndex(const CharacterRecord* c) { return std::min<int>(c->appearance[14], kBootModels - 1); }

void chrBuildSkinPalette(CharacterRecord* c, u32 p) {
    if (!c) return;
    // A custom colour starts from value 0 and is subtracted further down.
    const int colour = skinColour(c) >= kCustomColour ? 0 : skinColour(c);
    shade(p, kSkinFamilies, colour, 0, 96);
    // The family's alpha must be copied before the modulation, which scales it by the model data
    // byte; the other way round the copy would undo the scaling.
    txmClutCopyAlphaById(p, kSkinFamilies, 0, 96);
    txmClutModulateById(p, p, rgba(255, 255, 255, chrModelDataByte(c)), 0, 96);
    if (skinColour(c) >= kCustomColour) txmClutSubtractById(p, p, customColour(c), 0, 96);
    rangeOr(p, c->options[1], 96, 32);
    txmClutCopyEntriesById(p, 128, kBlank, 128, 32);
    rangeOr(p, c->options[4], 160, 32);
    rangeOr(p, c->options[5], 192, 23);
    txmClutCopyEntriesById(p, 215, kSkinFamilies, 215, 21);
    tint(p, s8(c->options[34]), 236, 4);
    tint(p, s8(c->options[33]), 240, 5);
    tint(p, s8(c->options[35]), 245, 1);
    // Both entries start blank. A nonzero options[19] brings back 247, and the value 2 brings back
    // 246 as well.
    txmClutCopyEntriesById(p, 246, kBlank, 0, 2);
    if (c->options[19]) txmClutCopyEntriesById(p, 247, kSkinFamilies, 247, 1);
    if (c->options[19] == 2) txmClutCopyEntriesById(p, 246, kSkinFamilies, 246, 1);
    // Choice 7 takes the 16-bit colour at offset 90 of the kit block instead of the tint table.
    // Without a kit block the range stays as it is.
    if (s8(c->options[36]) == 7) {
        if (c->kitBlock) {
            u16 kit;
            std::memcpy(&kit, mem::ptr(c->kitBlock + 80 + 2 * 5), 2);
            txmClutTint5551ById(p, kSkinFamilies, kit, 248, 8);
        }
    } else {
        tint(p, s8(c->options[36]), 248, 8);
    }
}

// Mixes skin entry 236 from the palette's own entry 70 and entry 229 of the tone's texture; a
// modelByte of 51 gives entry 70 a weight of 0.2. Run it after chrBuildSkinPalette, which colours
// entry 70 and would overwrite 236 with a tint.
void chrBlendSkinEntry(CharacterRecord* c, u8 modelByte) {
    if (!c) return;
    TexImage* skin = txmFind(skinId(c));
    int from = 70;
    f32 w = f32(modelByte) / 255.0f;
    if (chrModelSelector(c) == 0) {
        switch (chrModelId(c)) {
        case 1: case 2: case 3: case 4: case 1027: case 1035: case 1036: case 1037: w = 0; break;
        }
        // Comes after the model switch so that it wins over a weight of 0: entry 180 is then taken
        // unmixed.
        if (c->options[3] && (c->kind == 0 || c->kind == 9)) {
            from = 180;
            w = 1;
        }
    }
    u8 p[4], q[4];
    if (!entryColour(skin, from, p) || !entryColour(txmFind(1010 + u32(chrSkinToneIndex(c))), 229, q)) return;
    u8* out = txmClutEntry(skin, 236);
    for (int k = 0; k < 3; ++k) out[k] = u8(f32(p[k]) * w + f32(q[k]) * (1.0f - w));
    out[3] = 255;
}

void chrBuildHeadPalette(CharacterRecord* c) {
    if (!c) return;
    const u32 p = 9200 + c->index;
    const u8 a = c->options[7], k = c->options[8];
    txmClutCopyEntriesById(p, 0, kHairFamilies, 0, 36);
    txmClutCopyEntriesById(p, 36, kHairFamilies + kHeadSource[chrSkinToneIndex(c)], 36, 60);
    // k holds two choices. With k = 5 the range comes from 1210, and the odd bit then replaces its
    // last five entries from 1214.
    txmClutCopyEntriesById(p, 192, 1208 + u32(k / 2), 192, 23);
    if (k & 1) txmClutCopyEntriesById(p, 210, 1214, 210, 5);
    txmClutCopyEntriesById(p, 215, 1205 + u32(a), 215, 41);
    if (chrBodyKind(c) == 0) copyBodySkin(c);
}

void chrBuildFacialHairRange(CharacterRecord* c, u32 p) {
    if (!c) return;
    // Hair colour first, skin colour when the hair is custom, and 0 when both are. Only that last
    // case subtracts the custom colour at the end.
    const int value = hairColour(c) < kCustomColour ? hairColour(c) : skinColour(c) < kCustomColour ? skinColour(c) : 0;
    // the table has four tones: tones 4 and 5 take the opacity of 2 and 3, as their part pictures do
    const int tone = chrSkinToneIndex(c);
    // The row repeats every four values, but only an exact 0 takes the blank path below: a value
    // of 4 uses row 0 and is still drawn.
    const u8 opacity = kFacialHairOpacity[facialHair(c) & 3][tone >= 4 ? tone - 2 : tone];
    if (facialHair(c) == 0) {
        txmClutCopyEntriesById(p, 96, kBlank, 96, 96);
        return;
    }
    shade(p, kHairFamilies, value, 96, 96);
    txmClutCopyAlphaById(p, kHairFamilies, 96, 96);
    txmClutModulateById(p, p, rgba(255, 255, 255, opacity), 96, 96);
    if (hairColour(c) >= kCustomColour && skinColour(c) >= kCustomColour) txmClutSubtractById(p, p, customColour(c), 96, 96);
}

void chrBuildBootPalette(CharacterRecord* c) {
    if (!c) return;
    const int model = chrBootModelIndex(c), way = c->appearance[15];
    int first = 0;
    for (int j = 0; j < kBootPieces; ++j) {
        txmClutTintBrightById(9350 + c->index, 1312, *chrBootColour(model, way, j), first, kBootPieceSizes[j]);
        first += kBootPieceSizes[j];
    }
}

// Returns a writable place in the table, so a caller can change a colour; palettes already built
// keep the old one until they are rebuilt.
u16* chrBootColour(int model, int colourway, int piece) {
    model = std::clamp(model, 0, kBootModels - 1);
    colourway = std::clamp(colourway, 0, kBootColourways - 1);
    piece = std::clamp(piece, 0, kBootPieces - 1);
    return &gBoots.colour[model][colourway][piece];
}
void chrSetBootFlag(int model, int i, u8 value) {
    if (model >= 0 && model < kBootModels && i >= 0 && i < 8) gBoots.flags[model][i] = value;
}
u8 chrBootFlag(int model, int i) {
    return model >= 0 && model < kBootModels && i >= 0 && i < 8 ? gBoots.flags[model][i] : 0;
}

void chrInitBootTable() {
    for (int m = 0; m < kBootModels; ++m) {
        for (int i = 0; i < 8; ++i) gBoots.flags[m][i] = i == 0 ? 1 : 0;
        // Only the top bit is added, so colours already in the table survive a second call, while
        // the flags go back to their start values.
        for (auto& way : gBoots.colour[m])
            for (u16& v : way) v |= 0x8000;
    }
}

void chrRestoreSkinPalettes() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) {
        const PlayerModelEntry* m = chrModelDataRef(c->index);
        // Depends on the model data being ready, not on modelState as the other restores do,
        // because the skin build reads the model data byte.
        if (!m || m->state != 2) continue;
        chrBuildSkinPalette(c, skinId(c));
        chrBlendSkinEntry(c, chrModelDataByte(c));
    }
}
void chrRestoreHeadPalettes() { forBuilt([](CharacterRecord* c) { chrBuildHeadPalette(c); }); }
void chrRestoreFacialHairRanges() { forBuilt([](CharacterRecord* c) { chrBuildFacialHairRange(c, 9200 + c->index); }); }
void chrRestoreBootPalettes() {
    forBuilt([](CharacterRecord* c) {
        // Characters from index 23 up get no boot palette here.
        if (c->index < 23) chrBuildBootPalette(c);
    });
}

void chrRestoreCharTextures() {
    chrResetBootStamp();
    chrRestoreSkinPalettes();
    chrRestoreHeadPalettes();
    chrRestoreFacialHairRanges();
    chrRestoreBootPalettes();
    chrRestoreNumberTextures();
    chrRestoreNameTextures();
}
