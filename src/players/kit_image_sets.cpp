#include "players/kit_image_sets.h"

#include "console/log.h"
#include "football/kits.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "players/team_kits.h"
#include "runtime/file_loader.h"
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
u8 gLate = 0;      // 1: the sheets wait for their fonts and emblem pictures; 2: those are asked for
u8 gOwnSet = 0;    // 1: image set 2 was loaded for the sheets alone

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

// Calls f with the font of each club text of the match teams: the font the
// text is drawn in, so a replaced id stands for its replacement.
template <class F> void forEachKitFont(F f) {
    const MatchSetup* m = mstSetup();
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k) {
            const u8* extra = tkitClubExtra(m->teamId[side], k);
            if (extra && extra[3]) f(unxKitFont(extra[3]));
        }
}

// -1 while a font asked for by the last call is still loading (nothing
// done); else how many fonts were asked for now.
int requestFonts() {
    for (FontEntry& e : gFonts)
        if (e.state == 1) {
            if (fontIsLoaded(e.font) != 1) return -1;
            e.state = 2;
        }
    std::memset(gFonts, 0, sizeof gFonts);
    int n = 0;
    forEachKitFont([&n](int font) {
        if (listed(font) || fontIsLoaded(font) == 1 || n == kListed) return;
        fontLoadCur(font);
        gFonts[n++] = {font, 1};
    });
    if (n) logf("kit: %d kit text font(s) requested", n);
    return n;
}

}  // namespace

int unxKitFontsMissing() {
    int missing = 0;
    forEachKitFont([&missing](int font) { missing |= fontIsLoaded(font) != 1; });
    return missing;
}

int unxLoadKitFonts() { return requestFonts() > 0 ? 1 : 0; }

int unxLoadKitImageSets() {
    const int n = requestFonts();
    if (n < 0) return 0;
    int requested = n > 0 ? 1 : 0;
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

void unxSheetsCompleteAfterBuild() { gLate = unxSheetsIncomplete() ? 1 : 0; }

int unxSheetsCompleteStep() {
    switch (gLate) {
    case 1:
        // only into an idle loader, so that no load waits behind these
        if (!fileAllDone()) return 1;
        // the emblem pictures are in set 2 alone; set 1 is not needed here
        unxLoadKitFonts();
        gOwnSet = imsIsLoaded(2) ? 0 : 1;
        if (gOwnSet) {
            const ImsHeapPair heaps = heapsOf(2);
            imsLoad(2, &heaps);
        }
        gLate = 2;
        return 1;
    case 2:
        if (!unxKitFontsMissing() && imsIsLoaded(2)) {
            for (u32 side = 0; side < 2; ++side) unxReleaseTeamKits(side);
            unxBuildMatchKits();
        } else if (!fileAllDone()) {
            return 1;
        } else {
            logf("kit: a kit text font or the emblem pictures did not load; the sheets stay as they are");
        }
        unxReleaseKitImageSets();
        // the set asked for here goes again: the sheets keep their own copies
        if (gOwnSet) imsUnload(2);
        gLate = gOwnSet = 0;
        return 0;
    default: return 0;
    }
}

void unxSheetsCompleteCancel() {
    if (gLate == 2) {
        unxReleaseKitImageSets();
        if (gOwnSet) imsUnload(2);
    }
    gLate = gOwnSet = 0;
}

int unxAreMatchKitsReady() {
    unxBuildMatchKits();
    return 1;
}
