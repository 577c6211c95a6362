/*
 * Composes each side's indexed kit sheet from ten layers: two emblems, four design pictures and
 * four texts. unxBuildTeamKit fills the source record for a team, turns it into layer textures,
 * makes the side's four textures, copies the layers' tinted colours into the palettes of one pair,
 * blits the layers' pixels into the sheet and frees the layers. Both pairs share the sheet's
 * pixels and differ in their palettes. The layers and their textures are file-wide state, so
 * builds must run one after another. unxBuildMatchKits skips the work while gStored and the
 * registered sheets still match the two teams.
 */
#include "players/team_kits.h"

#include "players/kit_file.h"
#include "players/kit_image_sets.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/custom_emblems.h"
#include "football/database.h"
#include "football/team_images.h"
#include "football/teams.h"
#include "football/kits.h"
#include "football/match_team_data.h"
#include "gfx2d/image_set.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/text_convert.h"
#include "gfx2d/text_texture.h"
#include "gfx3d/texture_manager.h"
#include "runtime/flow_state.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

KitLayerSource gSource;
KitLayerSet gLayers;
TextTexture* gTexts[4];
TexHandle* gEmblems[2];
// The emblem pictures' set, made on first use; a build attaches a picture
// only for the moment it copies it, so the set holds nothing between builds.
MnTeamImgSet* gEmblemSet = nullptr;
// The team whose sheets each side holds; -1 can equal no u16 team number, so it forces a build.
s32 gStored[2] = {-1, -1};
int gIcons = 0;
KitColourTable gColourTable = {-1, {}};
int gIncomplete = 0;   // the sheets were built while a club text's font or the emblem pictures were missing
bool gPictureMissing = false;   // an emblem layer found the emblem pictures' set not loaded

// Fixed palette ranges keep the layers apart: the parts fill entries 64 to 127 in steps of 16, the
// texts 48 to 63 in steps of 4, and both emblems start at 128.
constexpr u8 kPartOffsets[4] = {112, 96, 80, 64};
constexpr u8 kTextOffsets[4] = {60, 56, 52, 48};

u32 word(const u8* b) {
    u32 v;
    std::memcpy(&v, b, 4);
    return v;
}

// An id already registered comes back as it stands, pixels and palette kept; a new one starts
// zeroed. A blockSide other than 0 sizes the memory for a square of that side, so 64 x 64 with 128
// gets the room of 128 x 128.
TexImage* makeTex(u32 id, int w, int h, u32 blockSide) {
    if (TexImage* t = txmFind(id)) return t;
    const u32 bytes = u32(txmBytesWithClut(kTexKindT8, blockSide ? int(blockSide) : w, blockSide ? int(blockSide) : h));
    void* buf = memHeapExists(20) ? memAlloc(20, bytes) : nullptr;
    if (!buf) buf = memAllocAny(bytes);
    if (!buf) return nullptr;
    std::memset(buf, 0, bytes);
    TexImage* t = txmCreate(buf, id, kTexKindT8, w, h);
    if (!t || txmRegister(t) != 0) {
        memFree(buf);
        return nullptr;
    }
    return t;
}

void dropTex(u32 id) {
    if (TexImage* t = txmFind(id)) {
        txmUnregister(t);
        if (memHeapOfPointer(t) >= 0) memFree(t);
    }
}

bool isCustomEmblem(s32 id) { return id >= 354 && id <= 445; }

// Emblem layer i at half size under 29500 + i; the emblem kind it has (0 none).
u8 buildEmblemLayer(const KitLayerSource* src, int i) {
    const s32 id = src->emblemId[i];
    const u32 texId = kKitEmblemTex + u32(i);
    const f32 half[2] = {0.5f, 0.5f};
    // the copies live on the kits' heap, emptied before each build
    const s32 heap = memHeapExists(20) ? 20 : -1;
    if (id < 0) return 0;
    if (isCustomEmblem(id)) {
        const u8 kind = src->emblemKind[i];
        if ((kind != 1 && kind != 2) || !src->emblemPixels[i] || !src->emblemPalette[i]) return 0;
        const TxhRect full{0, 0, 64, 64};
        TexHandle* whole = txhCreateFromPixels(kKitEmblemScratch, kind, &full, src->emblemPixels[i], src->emblemPalette[i]);
        if (!whole) return 0;
        gEmblems[i] = txhScaledCopy(whole, half, nullptr, s32(texId), heap);
        txhRelease(whole);
        return gEmblems[i] ? kind : 0;
    }
    // Each layer copies under its own id, so two different emblems both stay.
    if (!gEmblemSet) gEmblemSet = timgSetCreate(4);
    if (!gEmblemSet) return 0;
    // The set is asked first and the picture attached only if it is absent, so the detach below
    // undoes this call's own attach and no other. The half-size copy must be taken before that
    // detach.
    TexHandle* pic = timgGetTexForEmblemRaw(gEmblemSet, 2, id, nullptr, nullptr);
    const bool attached = !pic && timgAttach(gEmblemSet, 2, id);
    if (attached) pic = timgGetTexForEmblemRaw(gEmblemSet, 2, id, nullptr, nullptr);
    gEmblems[i] = pic ? txhScaledCopy(pic, half, nullptr, s32(texId), heap) : nullptr;
    if (!pic && !imsIsLoaded(2)) gPictureMissing = true;
    if (attached) {
        timgDetach(gEmblemSet, 2, id);
        // the picture goes now, not at the next frame's purge: the kits loading beside need the room
        imsRefPurge();
    }
    // Bank emblems report kind 2, which gives them 128 palette entries in unxApplyKitPalette.
    return gEmblems[i] ? 2 : 0;
}

void freeEmblemSet() {
    if (gEmblemSet) timgSetFree(gEmblemSet);
    gEmblemSet = nullptr;
}

}  // namespace

int unxKitFont(int font) {
    switch (font) {
    case 10: case 11: case 12: case 15: case 16: case 21: case 22:
    case 26: case 27: case 28: case 29: case 30: case 31: return font;
    default: return 27;
    }
}

KitLayerSource* unxGetKitSourceRecord() { return &gSource; }
KitLayerSet* unxMatchKitLayers() { return &gLayers; }
s32 unxStoredTeam(u32 side) { return side < 2 ? gStored[side] : -1; }
int unxSheetsIncomplete() { return gIncomplete; }
void unxSetIconsEnabled(int on) { gIcons = on ? 1 : 0; }

void unxGetKitSource(u16 team, KitLayerSource* s) {
    std::memset(s, 0, sizeof *s);
    s->team = team;
    s->emblemId[0] = s->emblemId[1] = -1;
    // Other teams keep the zeroed record: hasKitData 0, no emblem and every layer disabled, so an
    // unforced build makes no layer textures.
    if (!(team < 280 || team == 371 || team == 372)) return;
    s->hasKitData = 1;
    const EmblemId emblem = dbTeamEmblemId(team);
    // Both entries show the same emblem; part2 gives each its own place and enabled byte. Custom
    // pixels and palettes are kept as pointers, so they must outlive the build.
    for (int i = 0; i < 2; ++i) {
        if (emblem == kEmblemNone) continue;
        s->emblemId[i] = s32(emblem);
        if (!isCustomEmblem(s32(emblem))) continue;
        s->emblemKind[i] = u8(dbCustomEmblemKind(s32(emblem)));
        s->emblemPixels[i] = dbCustomEmblemPixels(s32(emblem));
        s->emblemPalette[i] = dbCustomEmblemPalette(s32(emblem));
    }
    for (int i = 0; i < 2; ++i)
        if (const u8* p = tkitPart2(team, i)) std::memcpy(s->part2[i], p, 4);
    for (int k = 0; k < 4; ++k) {
        if (const u8* l = tkitDesignLink(team, k)) std::memcpy(s->links[k], l, 24);
        if (const u8* x = tkitClubExtra(team, k)) std::memcpy(s->extras[k], x, 48);
        s->designs[k] = tkitDesignRecord(team, k);
    }
}

// The textures are file-wide, so a call with any set releases them all, while only the given set's
// ids are cleared. Positions and colours stay in the set.
void unxFreeKitLayers(KitLayerSet* set) {
    for (TexHandle*& h : gEmblems)
        if (h) txhRelease(h), h = nullptr;
    for (u32 id = 29502; id <= 29505; ++id) dropTex(id);
    for (TextTexture*& t : gTexts)
        if (t) ttxFree(t), t = nullptr;
    for (KitLayer& l : set->layers) l.texId = 0;
}
void unxFreeMatchKitLayers() { unxFreeKitLayers(&gLayers); }

namespace {

void copyColours(const KitLayerSource* src) {
    gColourTable.team = src->team;
    for (int v = 0; v < 4; ++v) {
        gColourTable.colours[0][v] = gColourTable.colours[1][v] = 0xFFFFFFFFu;
        for (int p = 0; p < 4; ++p) gColourTable.colours[2 + p][v] = word(src->links[p] + 8 + 4 * v);
        for (int x = 0; x < 4; ++x) gColourTable.colours[6 + x][v] = word(src->extras[x] + 32 + 4 * v);
    }
}

}  // namespace

// Fills layers 0-1 with the emblems, 2-5 with the parts and 6-9 with the texts, which is also
// their drawing order. force makes textures for disabled layers too but leaves enabled as the data
// has it, so the palette and drawing steps still pass over them.
void unxBuildKitLayers(const KitLayerSource* src, u32 variant, KitLayerSet* set, int force) {
    unxFreeKitLayers(set);
    std::memset(set, 0, sizeof *set);
    for (int i = 0; i < 2; ++i) {
        KitLayer& l = set->layers[i];
        l.enabled = src->part2[i][2];
        // the second entry's y is its x byte, as the kit data lay it out
        l.x = src->part2[i][0];
        l.y = i == 0 ? src->part2[i][1] : src->part2[i][0];
        // paletteCount stays 0 here; for gLayers, unxApplyKitPalette sets it from the emblem kind.
        l.paletteOffset = 128;
        for (u32& c : l.colours) c = 0xFFFFFFFFu;
        if (!force && !l.enabled) continue;
        set->emblemKind[i] = buildEmblemLayer(src, i);
        if (set->emblemKind[i]) l.texId = kKitEmblemTex + u32(i);
    }
    for (int p = 0; p < 4; ++p) {
        KitLayer& l = set->layers[2 + p];
        const u8* link = src->links[p];
        l.enabled = link[2];
        l.paletteOffset = kPartOffsets[p];
        l.paletteCount = 16;
        for (int v = 0; v < 4; ++v) l.colours[v] = word(link + 8 + 4 * v);
        // The fourth part always sits at 0, 96, whatever its link bytes say.
        l.x = p < 3 ? link[0] : 0;
        l.y = p < 3 ? link[1] : 96;
        if (!force && !l.enabled) continue;
        const u8* d = src->designs[p];
        if (!d) continue;
        const u32 id = 29502 + u32(p);
        TexImage* t = txmCreate(nullptr, id, kTexKindT4, 32, 32);
        if (!t || txmRegister(t) != 0) {
            if (t) memFree(t);
            continue;
        }
        txmSetPixels(t, d);
        txmWriteClut(t, d + 512);
        l.texId = id;
    }
    for (int x = 0; x < 4; ++x) {
        KitLayer& l = set->layers[6 + x];
        const u8* e = src->extras[x];
        l.enabled = e[2];
        l.x = e[0];
        l.y = e[1];
        l.paletteOffset = kTextOffsets[x];
        l.paletteCount = 4;
        for (int v = 0; v < 4; ++v) l.colours[v] = word(e + 32 + 4 * v);
        if (!force && !l.enabled) continue;
        // The 24 bytes hold 12 characters and the thirteenth stays 0 as the end. At three UTF-8
        // bytes each they need at most 36, well within the 64.
        u16 ucs[13] = {};
        std::memcpy(ucs, e + 6, 24);
        char utf8[64] = {};
        cnvUcs2ToUtf8N(ucs, 12, utf8, sizeof utf8);
        if (!utf8[0]) std::strcpy(utf8, " ");
        // The spacing is a setting of the text module, not of one text, so it goes back to 0 right
        // after the texture is made. The byte is signed: 254 means -2.
        ttxSetLetterSpacing(s8(e[5]));
        TextTexture* t = ttxCreate(unxKitFont(e[3]), 0, 0, utf8);
        ttxSetLetterSpacing(0);
        if (!t) continue;
        // 128 is full size and 0 counts as 128; a byte of 64 halves the text and 192 gives 1.5.
        const f32 s = f32(e[4] ? e[4] : 128) / 128.0f;
        const f32 scale[2] = {s, s};
        ttxScale(t, scale, -1);
        // the fade byte slants the text: its top row shifts right the most
        ttxSlant(t, e[30], -1);
        gTexts[x] = t;
        l.texId = u32(ttxGetTextureId(t));
    }
    set->variant = u8(variant);
    set->built = 1;
    copyColours(src);
}

void unxCopyKitColours(u16 teamId) {
    unxGetKitSource(teamId, &gSource);
    copyColours(&gSource);
}
const KitColourTable* unxKitColourTable() { return &gColourTable; }

// Makes the side's four textures whatever pair and which are, and returns the one they choose:
// side 1, pair 1, which 0 gives 9944 + 2 = 9946.
TexImage* unxMakeKitTextures(u32 pair, u32 side, u32 which) {
    if (side > 1) return nullptr;
    const u32 base = kTeamKitSheet + 4 * side;
    makeTex(base, 128, 128, 0);
    makeTex(base + 1, 8, 8, 0);
    makeTex(base + 2, 64, 64, 128);
    makeTex(base + 3, 8, 8, 0);
    return txmFind(base + 2 * (pair & 1) + (which & 1));
}

void unxApplyKitPalette(u32 kitChoice, u32 pair, u32 side) {
    static constexpr u8 kEmblemCounts[3] = {0, 16, 128};
    for (int i = 0; i < 2; ++i) gLayers.layers[i].paletteCount = kEmblemCounts[gLayers.emblemKind[i] % 3];
    // Kit choice 1 with pair 0 takes colour variant 2, with pair 1 variant 3.
    const u32 v = (pair + 2 * kitChoice) & 3;
    const u32 sheet = kTeamKitSheet + 4 * side + 2 * pair;
    for (u32 id : {sheet, sheet + 1}) {
        TexImage* dst = txmFind(id);
        if (!dst) continue;
        for (const KitLayer& l : gLayers.layers) {
            TexImage* src = l.texId && l.enabled ? txmFind(l.texId) : nullptr;
            if (!src || !l.paletteCount) continue;
            txmClutCopyEntries(dst, l.paletteOffset, src, 0, l.paletteCount);
            txmClutModulate(dst, dst, l.colours[v], l.paletteOffset, l.paletteCount);
        }
    }
}

void unxDrawKitLayers(u16 teamId, u32 side, u32 pair) {
    TexImage* sheet = unxMakeKitTextures(0, side, 0);
    if (!sheet) return;
    for (const KitLayer& l : gLayers.layers) {
        TexImage* src = l.texId && l.enabled ? txmFind(l.texId) : nullptr;
        // an absent layer is skipped, never drawn from a stale id
        if (!src) continue;
        // The offset must be the one unxApplyKitPalette used: pixel value 3 of the first part then
        // points at entry 115.
        txmBlitIndexed(sheet, src, l.x, l.y, l.paletteOffset);
    }
    // the edit mode's small kit icons, for national teams
    if (gIcons && u32(dbTeamCategoryAlias(teamId)) == 0 && flowGetMode(0) == FLOW_EDIT) {
        // Each pair has its own icon, since its palette differs: side 1 with pair 0 uses 9962. The
        // palette copied below must already be written by unxApplyKitPalette.
        const u32 id = 9960 + 2 * side + (pair & 1);
        dropTex(id);
        if (TexImage* icon = makeTex(id, 16, 16, 0)) {
            txmResampleIndexed(icon, sheet);
            if (const TexImage* pal = txmFind(kTeamKitSheet + 4 * side + 2 * (pair & 1))) txmCopyClut(icon, pal);
        }
    }
    txmResampleIndexed(txmFind(kTeamKitSheet + 4 * side + 2), sheet);
}

// The palette and drawing steps read the layer textures, so those are freed only after both;
// gStored is set last.
void unxBuildTeamKitFrom(const KitLayerSource* src, u32 kitChoice, u32 pair, u32 side) {
    if (side > 1) return;
    // the emblem set must not lie under the heap about to be emptied
    if (gEmblemSet && memHeapOfPointer(gEmblemSet) == 20) freeEmblemSet();
    if (memHeapExists(20)) marResetHeap(20);
    const u32 variant = tkitModelVariant(kitChoice, pair);
    unxBuildKitLayers(src, variant, &gLayers, 0);
    unxMakeKitTextures(pair, side, 0);
    unxApplyKitPalette(kitChoice, pair, side);
    unxDrawKitLayers(src->team, side, pair);
    unxFreeKitLayers(&gLayers);
    // the set holds nothing between builds: its memory goes back at once
    freeEmblemSet();
    gStored[side] = src->team;
}

void unxBuildTeamKit(u16 teamId, u32 kitChoice, u32 pair, u32 side) {
    unxGetKitSource(teamId, &gSource);
    unxBuildTeamKitFrom(&gSource, kitChoice, pair, side);
}

// Returns 0 when the sheets are current, 1 after a build. The early return leaves gIncomplete as
// the last build set it.
int unxBuildMatchKits() {
    const MatchSetup* m = mstSetup();
    const u16 t0 = m->teamId[0], t1 = m->teamId[1];
    // side 1's own sheet and palette holder (9944, 9945) tell whether it is current
    if (gStored[0] == t0 && txmFind(9940) && txmFind(9941) && gStored[1] == t1 && txmFind(9944) && txmFind(9945)) return 0;
    gPictureMissing = false;
    for (u32 pair = 0; pair < 2; ++pair)
        for (u32 side = 0; side < 2; ++side) {
            const u8 kit = m->sideKitChoice[side];
            // Bit 3 of the choice serves pair 0 and bit 0 pair 1: a byte of 8 gives kit choice 1
            // to pair 0 and 0 to pair 1.
            const u32 bit = pair == 0 ? (kit >> 3) & 1 : kit & 1;
            unxBuildTeamKit(side ? t1 : t0, bit, pair, side);
        }
    gIncomplete = unxKitFontsMissing() || gPictureMissing;
    logf("kit: decoration sheets of teams %u and %u built", t0, t1);
    return 1;
}

void unxReleaseTeamKits(u32 side) {
    if (side > 1) return;
    for (u32 i = 0; i < 4; ++i) dropTex(kTeamKitSheet + 4 * side + i);
    dropTex(9960 + 2 * side);
    dropTex(9961 + 2 * side);
    // Forgetting the team makes the next unxBuildMatchKits build again.
    gStored[side] = -1;
    freeEmblemSet();
    // a kit still loading at the match's end keeps the expansion block: it
    // goes with the match, before the layouts change under it
    chrKitTexReleaseScratch();
}
