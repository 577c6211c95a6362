#include "players/kit_image_sets.h"

#include "console/log.h"
#include "football/kits.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "players/team_kits.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

constexpr int kListed = 8;
struct FontEntry {
    s32 font;   // 0 none
    u8 state;   // 1 loading, 2 loaded
};
FontEntry gFonts[kListed];
void* gSetBlock[2];   // sets 2 and 1

// Image set 2 first, then 1; their {load, keep} heaps by game mode.
ImsHeapPair heapsOf(int set) {
    switch (gwbGameMode()) {
    case 7: return set == 2 ? ImsHeapPair{1, 12} : ImsHeapPair{1, 15};
    case 10: return {12, 11};
    default: return set == 2 ? ImsHeapPair{11, 11} : ImsHeapPair{12, 15};
    }
}

bool listed(int font) {
    for (const FontEntry& e : gFonts)
        if (e.font == font) return true;
    return false;
}

}  // namespace

int unxLoadKitImageSets() {
    for (FontEntry& e : gFonts)
        if (e.state == 1) {
            if (fontIsLoaded(e.font) != 1) return 0;
            e.state = 2;
        }
    std::memset(gFonts, 0, sizeof gFonts);
    int requested = 0, n = 0;
    const MatchSetup* m = mstSetup();
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k) {
            const u8* extra = tkitClubExtra(m->teamId[side], k);
            if (!extra || !extra[3]) continue;
            // the font the text is drawn in, so a replaced id loads its replacement
            const int font = unxKitFont(extra[3]);
            if (listed(font) || fontIsLoaded(font) == 1 || n == kListed) continue;
            fontLoadCur(font);
            gFonts[n++] = {font, 1};
            requested = 1;
        }
    int slot = 0;
    for (int set : {2, 1}) {
        const ImsHeapPair heaps = heapsOf(set);
        if (!imsIsLoaded(set)) {
            imsLoad(set, &heaps);
            requested = 1;
            ++slot;
            continue;
        }
        // the set goes with the match onto its keep heap; its old block is freed
        const u32 size = u32(imsGetDataSize(set));
        void* from = imsGetData(set);
        void* to = memHeapExists(heaps.keep) && memHeapOfPointer(from) != heaps.keep ? memAlloc(heaps.keep, size) : nullptr;
        if (to) {
            imsMoveData(set, to);
            if (imsGetData(set) == to) memFree(from);
            else memFree(to), to = nullptr;
        }
        gSetBlock[slot++] = to;
    }
    if (n) logf("kit: %d kit text font(s) requested", n);
    return requested;
}

int unxReleaseKitImageSets() {
    int unloaded = 0;
    for (const FontEntry& e : gFonts)
        if (e.font && fontIsLoaded(e.font) == 1) {
            fontUnload(e.font);
            unloaded = 1;
        }
    std::memset(gFonts, 0, sizeof gFonts);
    gSetBlock[0] = gSetBlock[1] = nullptr;
    return unloaded;
}

int unxAreMatchKitsReady() {
    unxBuildMatchKits();
    return 1;
}
