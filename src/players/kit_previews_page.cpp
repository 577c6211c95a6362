#include "players/kit_previews_page.h"

#include "console/log.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "players/kit_previews.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

namespace {

constexpr int kPieces = 3;   // shirt, shorts, socks
constexpr int kKit = 0;      // the club's first kit
constexpr s32 kPictureHeap = 5;

struct PagePreview {
    int open;
    int state;   // 1 loading, 2 shown
    u32 team;
    f32 pos[2], w, h;
    SpriteList* lists[kPieces];
};
PagePreview gPage{};

void show() {
    aprShowTeamShirt(gPage.lists[0], gPage.team, kKit, 0);
    aprShowTeamShorts(gPage.lists[1], gPage.team, kKit, 0);
    aprShowTeamSocks(gPage.lists[2], gPage.team, kKit, 0);
    for (int i = 0; i < kPieces; ++i) {
        Sprite* s = sprListGetCount(gPage.lists[i]) ? static_cast<Sprite*>(sprListGetAt(gPage.lists[i], 0)) : nullptr;
        if (!s) continue;
        const f32 at[4] = {gPage.pos[0], gPage.pos[1] + gPage.h * f32(i), 0, 0}, rect[4] = {0, 0, gPage.w, gPage.h};
        sprSetPos(s, at);
        sprSetRect(s, rect);
    }
    gPage.state = 2;
    logf("menu: kit of club %u shown", unsigned(gPage.team));
}

}  // namespace

void aprPagePreviewOpen(u32 team, const f32 pos[2], f32 w, f32 h, f32 depth) {
    if (gPage.open || !pos) return;
    gPage = PagePreview{};
    gPage.open = 1;
    gPage.pos[0] = pos[0], gPage.pos[1] = pos[1], gPage.w = w, gPage.h = h;
    for (SpriteList*& l : gPage.lists) {
        l = sprListNew();
        if (!l) continue;
        sprListSetKind(l, SPR_TEXTURED);
        sprListSetDepth(l, depth);
        sprListSetLayer(l, 1);
    }
    // The sheets and pictures are large: they go in heap 5, which is the
    // menus' while they run; it stays closed to other code's allocations, as
    // the match loading lays heap 5 out afresh.
    static constexpr s32 kHeaps[3] = {kPictureHeap, kPictureHeap, kPictureHeap};
    if (!txhFileFind(kAprSheetFile)) txhFileLoad(kAprSheetFile, kHeaps);
    // a cache whose release waited on loads of other files is taken up again
    if (!aprTeamPictures()) {
        MemHeapScope on(kPictureHeap);
        aprTeamPicturesInit(kPictureHeap, 0, nullptr, 0);
    }
    aprPagePreviewSetTeam(team);
}

void aprPagePreviewSetTeam(u32 team) {
    if (!gPage.open) return;
    for (SpriteList* l : gPage.lists) sprListSetVisible(l, 0);
    aprTeamPictureRequest(team);
    gPage.team = team;
    gPage.state = 1;
}

void aprPagePreviewFrame() {
    if (gPage.open && gPage.state == 1 && fileIsDone(kAprSheetFile) && aprTeamPicturesPoll()) show();
}

int aprPagePreviewShown() { return gPage.open && gPage.state == 2; }

void aprPagePreviewForget() {
    gPage = PagePreview{};
    aprTeamPicturesForget();
}

void aprPagePreviewClose() {
    if (!gPage.open) return;
    for (SpriteList* l : gPage.lists)
        if (l) {
            while (sprListGetCount(l)) sprListRemove(l, static_cast<Sprite*>(sprListGetAt(l, 0)));
            sprListFree(l);
        }
    fileCancel(kAprSheetFile);
    fileCancel(aprTeamPictureFile(gPage.team));
    aprTeamPicturesRelease();   // kept for the next page while other files still load
    txhFileUnload(kAprSheetFile);
    gPage = PagePreview{};
}
