/*
 * Keeps the set-up screens' scene objects, step words and picture records in one static table.
 * Callers name a slot by number; the two accessors check it and return a reference, so a write
 * lands in the table itself. The movers and icon makers work on the handle slots, while the
 * picture functions lay a record over five neighbouring word slots. An empty handle slot is null,
 * and the helpers that need a layout instance test for that first.
 */
#include "screens/setup/scene_table.h"

#include "gfx2d/layout.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/text_language.h"
#include "menu/status_icon.h"
#include "overlays/select1/scene_toolkit.h"
#include "players/special_match.h"

#include <cstring>

namespace {

constexpr f32 kKeepDepth = 1500.0f, kIconDepth = 2500.0f;

struct SceneTable {
    S1oObj* handles[kMstSceneHandles + 1];   // the last one is the spare
    s32 words[kMstSceneWords + 1];           // 0-15 unused beside the handles; the last is the spare
};
SceneTable gTable{};

LayoutInst* inst(int n) {
    S1oObj* o = mstSceneHandle(n);
    return o ? o->inst : nullptr;
}

// Objects in front of the set-up screens stay at or above a depth.
void keepDepth(int n, f32 least) {
    S1oObj* o = mstSceneHandle(n);
    if (!o || !o->inst) return;
    // This only raises: with a least depth of 1500, 1200 becomes 1500 and 2000 stays.
    if (s1oNodeGetMetric(o, 1) < least) lytSetDepth(o->inst, least);
}

void placeAt(int n, const S1oObj* instance, u32 part) {
    S1oPlace p{};
    if (instance && s1oObjGetPlace(instance, &p, int(part))) s1oObjSetPos(mstSceneHandle(n), p.x, p.y);
}

// Reads five words in a row as one record, so slot 47 covers 47-51. Another use of a word inside
// that run would corrupt the record.
MstPictureRecord* record(int slot) { return reinterpret_cast<MstPictureRecord*>(&gTable.words[slot]); }

}  // namespace

S1oObj*& mstSceneHandle(int n) {
    if (n < 0 || n >= kMstSceneHandles) {
        // Cleared again on each bad index, so an object stored through the spare earlier is
        // dropped without a release.
        gTable.handles[kMstSceneHandles] = nullptr;
        return gTable.handles[kMstSceneHandles];
    }
    return gTable.handles[n];
}

s32& mstSceneWord(int slot) {
    if (slot < kMstSceneHandles || slot >= kMstSceneWords) {
        gTable.words[kMstSceneWords] = 0;
        return gTable.words[kMstSceneWords];
    }
    return gTable.words[slot];
}

void mstSceneRefreshAll() {
    for (int n = 0; n < kMstSceneHandles; ++n) gTable.handles[n] = s1oObjRelease(gTable.handles[n]);
}

void mstSceneRelease(int n) {
    S1oObj*& h = mstSceneHandle(n);
    h = s1oObjRelease(h);
}

void mstSceneMoveKeepDepth(int n, f32 x, f32 y) {
    s1oObjSetPos(mstSceneHandle(n), x, y);
    keepDepth(n, kKeepDepth);
}

int mstSceneGetPos(int n, f32* outX, f32* outY) {
    S1oPlace p{};
    const S1oObj* o = mstSceneHandle(n);
    if (!o || !s1oObjGetPlace(o, &p, 0)) return 0;
    if (outX) *outX = p.x;
    if (outY) *outY = p.y;
    return 1;
}

// The part setting is the animation and the frame it starts on.
void mstSceneMoveAnimate(int n, int a, int b) {
    if (LayoutInst* i = inst(n)) {
        lytSetAnim(i, a);
        lytSetFrame(i, s16(b));
    }
    keepDepth(n, kKeepDepth);
}

void mstSceneApply(int n, int on) { s1oObjShow(mstSceneHandle(n), on); }

int mstSceneIsVisible(int n) {
    const LayoutInst* i = inst(n);
    return i ? lytIsVisible(i) : 0;
}

// A hidden arrow takes the other's frame, so the two move in step once both show.
void mstSceneShowPart(int n, int m) {
    S1oObj* to = mstSceneHandle(n);
    if (S1oObj* from = mstSceneHandle(m); to && from) s1oObjSetFrame(to, s1oObjGetFrame(from));
}

int mstSceneShowKind14(int n) {
    S1oObj* o = mstSceneHandle(n);
    if (!o) return 0;
    s1oObjSetFrame(o, 14);
    return s1oObjGetFrame(o);
}

void mstSceneStatIcon(int n, int state) {
    // The range is checked here because the handle array is written directly below. The old object
    // is released first, since overwriting its handle would lose it.
    if (n < 0 || n >= kMstSceneHandles) return;
    mstSceneRelease(n);
    gTable.handles[n] = s1oObjAdopt(mnStatIconCreate(state));
    keepDepth(n, kIconDepth);
}

void mstSceneStatIconAt(int n, int state, const S1oObj* instance, u32 part) {
    if (n < 0 || n >= kMstSceneHandles) return;
    mstSceneRelease(n);
    gTable.handles[n] = s1oObjAdopt(mnStatIconCreateAt(state, instance ? instance->inst : nullptr, part));
    placeAt(n, instance, part);
}

void mstSceneStatIconAtKeep(int n, int state, const S1oObj* instance, u32 part) {
    if (n < 0 || n >= kMstSceneHandles) return;
    mstSceneRelease(n);
    gTable.handles[n] = s1oObjAdopt(mnStatIconCreateAt(state, instance ? instance->inst : nullptr, part));
    keepDepth(n, kKeepDepth);
}

MstPictureRecord* mstPictureCurrent() { return record(kMstSlotPicture); }
MstPictureRecord* mstPicturePending() { return record(kMstSlotPendingPicture); }

// Flag A wins over flag B: 319 with A set, 320 with only B, 321 with neither. rec must not be one
// of the table's own two records, as both are overwritten before its heaps are read.
s32 mstPictureChoose(MstPictureRecord* rec, int kind) {
    const s32 file = mmsGetSpecialFlagA() ? 319 : mmsGetSpecialFlagB() ? 320 : 321;
    MstPictureRecord* cur = mstPictureCurrent();
    if (file == cur->file) return 0;
    *mstPicturePending() = *cur;
    if (cur->file) txhFileUnload(langTexFileId(cur->file));
    *cur = MstPictureRecord{};
    // The heaps are passed to the load only when kind and rec are both given, yet they are
    // recorded below whenever rec is.
    if (kind && rec) txhFileLoadHeaps(langTexFileId(file), rec->heaps);
    else txhFileLoadHeaps(langTexFileId(file), nullptr);
    cur->file = file;
    if (rec) {
        cur->heaps[0] = rec->heaps[0];
        cur->heaps[1] = rec->heaps[1];
        if (kind) cur->layer = rec->layer;
    }
    cur->kind = kind;
    return file;
}

void mstPictureRelease() {
    MstPictureRecord* cur = mstPictureCurrent();
    if (cur->file) txhFileUnload(langTexFileId(cur->file));
    *cur = MstPictureRecord{};
}

// Forgets the handles without releasing them, so objects still held here would be lost to the
// table.
void mstSceneTableForget() { gTable = SceneTable{}; }
