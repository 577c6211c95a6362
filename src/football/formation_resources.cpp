/*
 * Loads what the formation screen needs and releases it again, keeping in gRes what the unload has
 * to undo. The load picks a texture slot from the game mode and competition, then notes which
 * fonts and image set it brought in itself. A second load before an unload changes nothing, so one
 * unload ends however many loads came before it.
 */
#include "football/formation_resources.h"

#include "competition/condition_source.h"
#include "competition/mode_queries.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "net/online.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

namespace {

// What the unload relies on: fontA, fontB and imageSet are 1 only for items loaded here, and
// alternate tells which layout to release.
struct Resources {
    u8 fontA, fontB, imageSet, shown, alternate;
    s32 slot = -1;
};
Resources gRes;

constexpr int kMessageSlot = 10;

s32 textureSlot() {
    switch (gwbGameMode()) {
    case 0: return mmsGetSpecialFlagA() ? 76 : mmsGetSpecialFlagB() ? 82 : 79;
    case 1: return 84;
    case 2: {
        const int c = mdbCurrentCompetition();
        return c == 63 || c == 64 ? 76 : c == 65 || c == 66 ? 82 : 77;
    }
    case 4: return mdbIsCompetition36to38() ? 76 : 85;
    case 12: return 78;
    case 13: return mdaIsEvent14or15() ? 76 : 80;
    default: return 79;
    }
}

}  // namespace

void mtdFormationResLoad(const s32* heaps, int withImageSet, int alternateLayout) {
    if (gRes.shown) return;
    const s32 h[2] = {heaps ? heaps[0] : 1, heaps ? heaps[1] : 1};
    gRes.slot = textureSlot();
    txhFileLoadHeaps(langTexFileId(gRes.slot), h);
    msgLoad(langFileId(kMessageSlot), h);
    const LayoutHeaps lh{h[0], h[1]};
    // Kept because the play kind may differ by the time of the unload, which must release this
    // same layout.
    gRes.alternate = alternateLayout || onlGetPlayKind() != -1 ? 1 : 0;
    lytLoad(gRes.alternate ? kFormationLayoutAlt : kFormationLayout, &lh);
    const u32 params[2] = {u32(h[0]), u32(h[1])};
    // A font someone else loaded stays theirs to unload.
    if (!fontIsLoaded(kFormationFontA)) gRes.fontA = fontLoad(kFormationFontA, params) ? 1 : 0;
    if (!fontIsLoaded(kFormationFontB)) gRes.fontB = fontLoad(kFormationFontB, params) ? 1 : 0;
    if (withImageSet && !imsIsLoaded(kFormationImageSet)) {
        const ImsHeapPair ih{h[0], h[1]};
        imsLoad(kFormationImageSet, &ih);
        gRes.imageSet = 1;
    }
    gRes.shown = 1;
}

void mtdFormationResUnload() {
    if (!gRes.shown) return;
    if (gRes.slot > 0) txhFileUnload(langTexFileId(gRes.slot));
    gRes.slot = -1;
    msgUnload(langFileId(kMessageSlot));
    lytUnload(gRes.alternate ? kFormationLayoutAlt : kFormationLayout);
    gRes.alternate = 0;
    if (gRes.fontA) fontUnload(kFormationFontA);
    if (gRes.fontB) fontUnload(kFormationFontB);
    if (gRes.imageSet) imsUnload(kFormationImageSet);
    // A flag left at 1 would make a later unload release a font or image set that someone else had
    // loaded.
    gRes.fontA = gRes.fontB = gRes.imageSet = 0;
    gRes.shown = 0;
}

// Returns 1 even when the resources are already up and nothing is loaded.
int mnLoadNowLoadingRes(const s32* heaps) {
    mtdFormationResLoad(heaps, 1, 0);
    return 1;
}

int mtdFormationResShown() { return gRes.shown; }
s32 mtdFormationResTextureSlot() { return gRes.slot; }
u32 mtdFormationResLayout() { return !gRes.shown ? 0 : gRes.alternate ? kFormationLayoutAlt : kFormationLayout; }
