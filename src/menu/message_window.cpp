#include "menu/message_window.h"

#include "console/log.h"
#include "runtime/heap.h"

#include <cstdio>
#include <cstring>

namespace {

void fill(MnMsgWin* w, const MnMsgWinData* d) {
    std::memset(w->lines, 0, sizeof w->lines);
    std::memset(w->choices, 0, sizeof w->choices);
    w->choiceCount = 0;
    if (!d) return;
    for (int i = 0; i < kMsgWinLines; ++i)
        if (d->lines[i]) std::snprintf(w->lines[i], sizeof w->lines[i], "%s", d->lines[i]);
    for (int i = 0; i < kMsgWinChoices; ++i)
        if (d->choices[i]) std::snprintf(w->choices[w->choiceCount++], sizeof w->choices[0], "%s", d->choices[i]);
    logf("msgwin: %s%s", w->lines[0], w->lines[1]);
}

}  // namespace

MnMsgWin* mnMsgWinCreateByZ(int, int z) {
    auto* w = static_cast<MnMsgWin*>(memCallocAny(1, sizeof(MnMsgWin)));
    if (!w) return nullptr;
    w->font = 38;  // every window uses the message font
    w->z = z;
    return w;
}

s32 mnMsgWinDelete(MnMsgWin* w) { return w ? memFree(w) : 0; }

void mnMsgWinUpdate(MnMsgWin* w) {
    if (!w) return;
    if (w->state == 1 || w->state == 2) {
        if (++w->state == 2) return;
        w->state = 3;
    }
}

int mnMsgWinGetStat(const MnMsgWin* w) {
    if (!w) return -1;
    static const int kStat[8] = {0, 1, 1, 2, 2, 3, 3, 4};
    return w->state >= 0 && w->state < 8 ? kStat[w->state] : 0;
}

void mnMsgWinSetData(MnMsgWin* w, const MnMsgWinData* data) {
    if (!w) return;
    fill(w, data);
    w->state = 0;
}

void mnMsgWinSetDataOpen(MnMsgWin* w, const MnMsgWinData* data) {
    if (!w) return;
    fill(w, data);
    w->state = 1;
}

void mnMsgWinOpenStd(MnMsgWin* w) {
    if (w && (w->state == 0 || w->state >= 5)) w->state = 1;
}

void mnMsgWinSetCursor(MnMsgWin* w, int cursor) {
    if (w) w->cursor = cursor;
}
void mnMsgWinSetLayer(MnMsgWin* w, int layer) {
    if (w) w->layer = layer;
}
void mnMsgWinSetState(MnMsgWin* w, int state) {
    if (w) w->state = state;
}
void mnMsgWinSetInnerPlace(MnMsgWin* w, int mode, int x, int y, int width, int height) {
    if (!w) return;
    w->innerMode = mode;
    w->rect[0] = x;
    w->rect[1] = y;
    w->rect[2] = width;
    w->rect[3] = height;
}
void mnMsgWinSetFramePlace(MnMsgWin* w, int mode) {
    if (w) w->frameMode = mode;
}
void mnMsgWinSetLineAlign(MnMsgWin* w, int line, int flags) {
    if (w && line >= 0 && line < kMsgWinLines) w->lineAlign[line] = flags;
}
void mnMsgWinAddArrows(MnMsgWin* w, f32) {
    if (w) w->arrows = 1;
}
void mnMsgWinSetArrowsVisible(MnMsgWin* w, int visible) {
    if (w && w->arrows) w->arrowsVisible = visible ? 1 : 0;
}
