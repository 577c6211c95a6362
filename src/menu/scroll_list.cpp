/*
 * Keeps the cursor, top row and contents offset of a scrolling list, and runs each list as a task
 * that moves the contents frame by frame. Choosing a cursor or top outside the present view loads
 * a frame count, which the task's step then spends. Offset changes are reported to the scroll bar
 * and to the owner's move callback with the same ratio. New cursor and top requests are ignored
 * while a move runs; a new count cancels the move and snaps to rest.
 */
#include "menu/scroll_list.h"

#include "gfx2d/widget.h"
#include "menu/menu_task.h"

#include <algorithm>

namespace {

// Contents offset with no move running: an origin of 100, top 3 and rows 20 high give 40.
f32 restY(const MnScrollWork* l) { return l->originY - f32(l->top) * l->rowHeight; }

void notifyMove(MnScrollWork* l) {
    const f32 r = mnScrollRatio(l);
    wgtScrollBarSetPos(l->bar, r);
    if (l->onMove) l->onMove(l, l->moveData, r);
}

bool barWanted(const MnScrollWork* l) { return !(l->flags & MN_SCROLL_NO_BAR) && l->rows < l->count; }

// Does nothing when a bar exists, so mnScrollSetCount can call it on any change of count.
void buildBar(MnScrollWork* l) {
    if (l->barRoot) return;
    l->barRoot = wgtNewRoot();
    wgtSetVisible(l->barRoot, 1);
    l->barGroup = wgtNewGroup(l->barRoot);
    wgtSetVisible(l->barGroup, (l->flags & MN_SCROLL_BAR_SHOWN) ? 1 : 0);
    l->bar = wgtNewScrollBar(l->barGroup);
    wgtScrollBarSetStyle(l->bar, int(l->barStyle));
    wgtSetVisible(l->bar, 1);
}

void freeBar(MnScrollWork* l) {
    wgtFreeRoot(l->barRoot);
    l->barRoot = l->barGroup = l->bar = nullptr;
}

int topMax(const MnScrollWork* l) { return std::max(l->count - l->rows, 0); }

// A new top: animated over `frames`, or at once.
void moveTop(MnScrollWork* l, int top, int frames) {
    // Compared before top is overwritten, or the direction would be lost.
    l->direction = s8(top < l->top ? 1 : 0);
    l->top = s16(top);
    // The counters are s8, hence the limit of 127 frames.
    l->framesTotal = l->framesLeft = s8(std::clamp(frames, 0, 127));
    if (frames > 0) return;
    l->contentsY = restY(l);
    l->flags |= MN_SCROLL_ARRIVED;
    notifyMove(l);
}

int step(void* work) {
    auto* l = static_cast<MnScrollWork*>(work);
    l->flags &= u8(~MN_SCROLL_ARRIVED);
    // Moving is cleared one step after the last frame, so mnScrollIsMoving can still answer 1 on
    // the frame the contents arrive.
    if (l->framesLeft <= 0) {
        l->flags = u8((l->flags & ~MN_SCROLL_MOVING) | MN_SCROLL_IDLE);
        return 0;
    }
    l->flags = u8((l->flags | MN_SCROLL_MOVING) & ~MN_SCROLL_IDLE);
    if (--l->framesLeft == 0) {
        // The last frame takes the exact rest position instead of adding a step, so rounding
        // errors do not stay in the offset.
        l->contentsY = restY(l);
        l->flags |= MN_SCROLL_ARRIVED;
    } else {
        // One row's height is spread over the move: 20 over 4 frames gives 5 a frame.
        const f32 d = l->rowHeight / f32(l->framesTotal);
        l->contentsY += l->direction ? d : -d;
    }
    notifyMove(l);
    return 0;
}
int taskInit(void* work, u32, MnTask*) {
    step(work);
    return 1;
}
int taskEnd(void*) { return 1; }

}  // namespace

MnScrollWork* mnScrollSetSub(int barStyle, int count, int rows, int noBar, f32 originY, f32 rowHeight) {
    MnTask* t = mnTaskCreate(taskInit, step, taskEnd, sizeof(MnScrollWork), 0, "mnScrollSetSub");
    if (!t) return nullptr;
    auto* l = static_cast<MnScrollWork*>(mnTaskGetWork(t));
    l->task = t;
    l->count = s16(std::clamp(count, 0, 32767));
    l->rows = s16(std::clamp(rows, 1, 32767));
    l->originY = originY;
    l->rowHeight = rowHeight;
    l->cursorY = l->contentsY = originY;
    l->barStyle = barStyle ? 1 : 0;
    l->flags = u8((noBar ? MN_SCROLL_NO_BAR : 0) | MN_SCROLL_BAR_SHOWN | MN_SCROLL_IDLE);
    if (barWanted(l)) buildBar(l);
    // The fields and the bar are ready before the task is begun, since its init function already
    // runs a step on them.
    mnTaskAddBegin(t);
    return l;
}

MnScrollWork* mnScrollSetSubBar(int barStyle, int count, int rows, f32 originY, f32 rowHeight) {
    return mnScrollSetSub(barStyle, count, rows, 0, originY, rowHeight);
}

void mnScrollSetCount(MnScrollWork* l, int count, int rows) {
    if (!l) return;
    l->count = s16(std::clamp(count, 0, 32767));
    l->rows = s16(std::clamp(rows, 1, 32767));
    // Shrinking from 20 entries to 8 with 5 rows brings cursor 15 to 7 and top 12 to 3.
    l->cursor = s16(std::clamp<int>(l->cursor, 0, std::max(l->count - 1, 0)));
    l->top = s16(std::clamp<int>(l->top, 0, topMax(l)));
    if (barWanted(l)) buildBar(l);
    else freeBar(l);
    l->cursorY = l->originY + l->rowHeight * f32(l->cursor - l->top);
    l->contentsY = restY(l);
    l->framesLeft = 0;
    l->flags |= MN_SCROLL_ARRIVED;
    if (l->onCursor) l->onCursor(l, l->cursorData);
    notifyMove(l);
}

void mnScrollSetCursor(MnScrollWork* l, int index, int frames) {
    if (!l || l->count <= 0 || l->framesLeft > 0) return;
    l->cursor = s16(std::clamp(index, 0, l->count - 1));
    // Scrolls only as far as the cursor needs: with 5 rows and top 0, index 7 gives top 3 and the
    // cursor stands on the last visible row.
    if (l->cursor < l->top) moveTop(l, l->cursor, frames);
    else if (l->cursor > l->top + l->rows - 1) moveTop(l, l->cursor - l->rows + 1, frames);
    // Uses the new top, so the cursor takes its final place at once while the contents may still
    // be travelling.
    l->cursorY = l->originY + l->rowHeight * f32(l->cursor - l->top);
    if (l->onCursor) l->onCursor(l, l->cursorData);
}

void mnScrollSetTop(MnScrollWork* l, int row, int frames) {
    if (!l || l->count <= 0 || l->framesLeft > 0) return;
    const int top = std::clamp(row, 0, topMax(l));
    if (top != l->top) moveTop(l, top, frames);
}

void mnScrollSetCursorCallback(MnScrollWork* l, MnScrollCursorFn fn, u32 userData) {
    if (l) l->onCursor = fn, l->cursorData = userData;
}
void mnScrollSetMoveCallback(MnScrollWork* l, MnScrollMoveFn fn, u32 userData) {
    if (l) l->onMove = fn, l->moveData = userData;
}
int mnScrollGetCursor(const MnScrollWork* l) { return l ? l->cursor : 0; }
int mnScrollIsMoving(const MnScrollWork* l) {
    return l && l->count > 0 && l->count > l->rows && (l->flags & MN_SCROLL_MOVING) ? 1 : 0;
}

f32 mnScrollRatio(const MnScrollWork* l) {
    // These cases would divide by zero or have nothing to scroll. Otherwise the ratio runs from 0
    // at the first top to 1 at the last: 15 entries, 5 rows of height 20 and contents 100 above
    // the origin give 100 / 200 = 0.5.
    if (!l || l->count <= l->rows || l->rowHeight == 0) return 0.0f;
    return (l->originY - l->contentsY) / (l->rowHeight * f32(l->count - l->rows));
}

void mnScrollDelete(MnScrollWork* l) {
    if (!l) return;
    // The bar's pointers live in the task's work, so the bar is freed before the task is killed.
    freeBar(l);
    mnTaskKill(l->task);
}
