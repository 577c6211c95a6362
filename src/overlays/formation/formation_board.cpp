#include "overlays/formation/formation_board.h"

#include "console/log.h"
#include "football/formation_resources.h"
#include "football/match_team_data.h"
#include "gfx2d/layout.h"
#include "overlays/formation/formation.h"

namespace {

constexpr int kBoardAnim = 0, kMarkAnim = 1;
// The board is 208 x 128 round the centre: formation depth 0-52 runs along it
// from the goal line, width 0-104 across it.
constexpr f32 kBoardX = -104, kBoardY = -64, kPerDepth = 4, kPerWidth = 128.0f / 104.0f;
constexpr u8 kKeeperPlace[2] = {2, 52};

// Menu memory; the host keeps the handles while the board is up.
LayoutInst* gPart[12];

LayoutInst* part(LayoutRes* l, int anim) {
    LayoutInst* i = lytNewInst(l);
    if (!i) return nullptr;
    lytSetAnim(i, anim);
    lytSetFrame(i, 0);
    lytSetPlayState(i, 2);
    lytSetVisible(i, 1);
    return i;
}

void place(LayoutInst* i, f32 x, f32 y) {
    if (!i) return;
    const f32 pos[4] = {x, y, i->pos[2], i->pos[3]};
    lytSetPos(i, pos);
}

}  // namespace

int fmoBoardOpen() {
    if (gPart[0]) return 1;
    // Network play loads the alternate layout in place of the usual one.
    const u32 id = mtdFormationResLayout();
    LayoutRes* l = id ? lytFind(id) : nullptr;
    if (!l) return 0;
    lytRebindTextures(l);   // the board's texture file may have come after the layout
    gPart[0] = part(l, kBoardAnim);
    for (int n = 1; n < 12; ++n) gPart[n] = part(l, kMarkAnim);
    fmoBoardRefresh();
    logf("formation: board up");
    return gPart[0] ? 1 : 0;
}

void fmoBoardRefresh() {
    if (!gPart[0]) return;
    // A console that plays no side sees the home side.
    const SideTacticsRecord* st = mtdSideTactics(fmoEditSide() == 1 ? 1 : 0);
    for (int n = 1; n < 12; ++n) {
        const u8 x = n == 1 || !st ? kKeeperPlace[0] : st->curCoords[2 * (n - 2)];
        const u8 y = n == 1 || !st ? kKeeperPlace[1] : st->curCoords[2 * (n - 2) + 1];
        place(gPart[n], kBoardX + kPerDepth * f32(x), kBoardY + kPerWidth * f32(y));
    }
}

void fmoBoardClose() {
    for (LayoutInst*& i : gPart)
        if (i) lytFreeInst(i), i = nullptr;
}

LayoutInst* fmoBoardPart(int n) { return n >= 0 && n < 12 ? gPart[n] : nullptr; }
