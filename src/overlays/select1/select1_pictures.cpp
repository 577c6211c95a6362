#include "overlays/select1/select1_pictures.h"

#include "console/log.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "runtime/heap.h"

namespace {

struct Shown {
    u32 slot, picture;
    s32 layer;
};
constexpr int kShownMax = 48;
Shown gShown[kShownMax];
int gCount = 0;

int find(u32 slot, u32 picture) {
    for (int i = 0; i < gCount; ++i)
        if (gShown[i].slot == slot && gShown[i].picture == picture) return i;
    return -1;
}

// A picture of a kept file is made when it is first shown.
void make(u32 slot, u32 picture) {
    if (txhFind(picture)) return;
    txhFileCreateOne(txhFileFind(langTexFileId(int(slot))), picture, memGetCurrentHeap());
}

// A request alone only marks the picture; its texture waits for the show, so
// the pictures a screen may choose from take no memory until one is shown.
void put(u32 slot, u32 picture, int layer, bool shown) {
    if (shown) make(slot, picture);
    const int i = find(slot, picture);
    if (i >= 0) {
        gShown[i].layer = layer;
        return;
    }
    if (gCount == kShownMax) {
        logf("select1: no room to show picture %u of slot %u", picture, slot);
        return;
    }
    gShown[gCount++] = Shown{slot, picture, layer};
}

}  // namespace

void s1oPictureShow(u32 slot, u32 picture, int layer) { put(slot, picture, layer, true); }

void s1oPictureRequest(u32 slot, u32 picture, int on) {
    if (on) {
        put(slot, picture, 0, false);
        return;
    }
    const int i = find(slot, picture);
    if (i < 0) return;
    txhFileReleaseOne(txhFileFind(langTexFileId(int(slot))), picture);
    gShown[i] = gShown[--gCount];
}

int s1oPictureLayer(u32 slot, u32 picture) {
    const int i = find(slot, picture);
    return i < 0 ? -1 : gShown[i].layer;
}
int s1oPictureCount() { return gCount; }
void s1oPicturesReset() { gCount = 0; }

const char* s1oHelpText(u32 kind) { return kind > 2 ? msgGetText(kind) : nullptr; }
