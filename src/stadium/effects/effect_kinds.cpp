/*
 * Routes calls for the effect kinds by mask bit, through one constant table of state sizes and
 * functions. The caller provides memory of stfxStateBytes, runs stfxKindInit on it, then passes
 * the same pointer to update and draw. A bit without a table entry has size 0, and its init,
 * update and draw do nothing.
 */
#include "stadium/effects/effect_kinds.h"

#include "stadium/stand_data.h"

namespace {

// A null function marks a step that is not called through the table; the dispatchers test for it.
// The byte count must cover the record that init builds in the caller's memory.
struct KindInfo {
    u8 bit;
    u32 bytes;
    void (*init)(void*);
    void (*update)(void*);
    void (*draw)(void*);
};
const KindInfo kKinds[kStfxKinds] = {
    {0, kCornerStateBytes, stfxCornerFlagsInit, stfxCornerFlagsUpdate, stfxCornerFlagsDraw},
    {1, kCrowdFlagStateBytes, stfxCrowdFlagsInit, stfxCrowdFlagsUpdate, stfxCrowdFlagsDraw},
    {2, kBannerStateBytes, stfxBannersInit, stfxBannersUpdate, stfxBannersDraw},
    {3, kGiantFlagStateBytes, stfxGiantFlagInit, stfxGiantFlagUpdate, stfxGiantFlagDraw},
    {6, kGlowStateBytes, stfxLightGlowsInit, nullptr, stfxLightGlowsDraw},
    {7, kFlashStateBytes, stfxFlashesInit, stfxFlashesUpdate, nullptr},
    {11, 12224, stfxStreamersInit, stfxStreamersUpdate, stfxStreamersDraw},
    {12, 2576, stfxRibbonsInit, stfxRibbonsUpdate, stfxRibbonsDraw},
    {13, 75968, stfxConfettiInit, stfxConfettiUpdate, stfxConfettiDraw},
    {14, kSmokeStateBytes, stfxSmokeInit, stfxSmokeUpdate, stfxSmokeDraw},
    {15, 228, stfxCarpetsInit, stfxCarpetsUpdate, stfxCarpetsDraw}};

const KindInfo* kindOf(int bit) {
    for (const KindInfo& k : kKinds)
        if (k.bit == bit) return &k;
    return nullptr;
}

int gEntrance[2] = {};
int gEntranceFlag = 0;

}  // namespace

u32 stfxStateBytes(int bit) {
    const KindInfo* k = kindOf(bit);
    return k ? k->bytes : 0;
}

int stfxKindCanCreate(int bit) {
    if (bit >= 1 && bit <= 3) return stfxClothSwitch();
    if (bit == 6) return stfxGlowCanCreate();
    // Also the answer for a bit with no kind, so a 1 does not prove that one exists.
    return 1;
}

void stfxKindInit(int bit, void* s) {
    const KindInfo* k = kindOf(bit);
    if (k && k->init) k->init(s);
}
void stfxKindUpdate(int bit, void* s) {
    const KindInfo* k = kindOf(bit);
    if (k && k->update) k->update(s);
}
void stfxKindDraw(int bit, void* s, int pass) {
    // Flashes need the pass number, which the table's draw signature lacks, so their entry there
    // is null.
    if (bit == 7) {
        stfxFlashesDraw(s, pass);
        return;
    }
    const KindInfo* k = kindOf(bit);
    if (k && k->draw) k->draw(s);
}


void stfxSetEntranceSelectors(int a, int b) {
    gEntrance[0] = a;
    gEntrance[1] = b;
}
void stfxClearEntranceFlag() { gEntranceFlag = 0; }
