/*
 * Loads and releases lists of menu resources, switches between two font sets, and starts and ends
 * the standard menu parts. A list is requested with mnResListLoad, polled with mnResListIsLoaded
 * and given back with mnResListFree; MnResListJob wraps the first two as steps. Use counts in
 * gUses, shared by all lists, keep a resource loaded until its last counted holder lets go. The
 * font switch also runs over several calls, because the file loader has to be idle before the new
 * font is put in place.
 */
#include "menu/menu_resources.h"

#include "gfx2d/font.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/image_set.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "menu/header.h"
#include "menu/menu_links.h"
#include "menu/menu_standins.h"
#include "menu/now_loading.h"
#include "menu/ui_colour.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/sys_utils.h"
#include "sound/misc/palette_tint.h"

namespace {
constexpr MnResEntry kBootList[2] = {
    {MN_RES_MSGFILE, 0x11, 3, {}},
    {MN_RES_LAYOUT, 0x10042, 2, {}},   // button guide
};
constexpr MnResEntry kCommonList[6] = {
    {MN_RES_MSGFILE, 0x12, 3, {}},
    {MN_RES_LAYOUT, 0x1003f, 2, {}},   // status icon
    {MN_RES_LAYOUT, 0x10041, 2, {}},   // EasyHelp
    {MN_RES_LAYOUT, 0x10044, 2, {}},   // now-loading
    {MN_RES_LAYOUT, 0x1003e, 2, {}},   // now-loading
    {MN_RES_LAYOUT, 0x10461, 2, {}},   // jukebox log
};

// How many lists hold each resource, so that releasing one list does not take
// a resource from another list that still uses it.
struct Use {
    // For texture and message files, id is the one fileIdOf returns, not the number in the list
    // entry.
    u32 type, id;
    s32 count;
    bool arrived;   // registered at a poll since it was last asked for
};
constexpr int kMaxUses = 192;
Use gUses[kMaxUses];
int gUseCount = 0;

// Looks for the resource first, then, when make is set, recycles a record whose count fell to 0
// before taking a new one. Returns null if the resource is unknown and make is false, or if all
// 192 records are held.
Use* useOf(u32 type, u32 id, bool make) {
    for (int i = 0; i < gUseCount; ++i)
        if (gUses[i].type == type && gUses[i].id == id) return &gUses[i];
    if (!make) return nullptr;
    for (int i = 0; i < gUseCount; ++i)
        if (gUses[i].count == 0) {
            gUses[i] = {type, id, 0, false};
            return &gUses[i];
        }
    if (gUseCount == kMaxUses) return nullptr;
    gUses[gUseCount] = {type, id, 0, false};
    return &gUses[gUseCount++];
}

// Entries reported as missing, so the log names each one once.
constexpr int kMaxMissing = 32;
u64 gMissing[kMaxMissing];
int gMissingCount = 0;

// Texture and message entries go through a language lookup, so the file they mean is worked out at
// each call. Registration checks, use counts and unloading all work on this result.
u32 fileIdOf(const MnResEntry& e) {
    switch (e.type) {
    case MN_RES_TEXFILE: return langTexFileId(int(e.id));
    case MN_RES_MSGFILE: return langFileId(int(e.id));
    default: return e.id;
    }
}

// The type fills the upper 32 bits so that equal ids of different types stay apart: type 4 with id
// 0x10042 would give 0x400010042.
u64 keyOf(const MnResEntry& e) { return u64(e.type) << 32 | fileIdOf(e); }

int isRegistered(const MnResEntry& e) {
    const u32 id = fileIdOf(e);
    switch (e.type) {
    case MN_RES_FONT: return fontIsLoaded(int(id)) == 1;
    case MN_RES_TEXFILE: return txhFileFind(id) != nullptr;
    case MN_RES_IMAGESET: return imsIsLoaded(int(id)) != 0;
    case MN_RES_MSGFILE: return msgFindTable(id) != nullptr;
    case MN_RES_LAYOUT: return mnLinkLayoutFound(id);
    case MN_RES_SPRITEANIM: return mnLinkSpriteAnimFound(id);
    // A type without a file counts as present, so it can't hold up a poll.
    default: return 1;
    }
}

void reportMissing(const MnResEntry& e) {
    const u64 key = keyOf(e);
    for (int i = 0; i < gMissingCount; ++i)
        if (gMissing[i] == key) return;
    if (gMissingCount < kMaxMissing) gMissing[gMissingCount++] = key;
    dbgPrintf("menu resources: type %u id 0x%x did not load", unsigned(e.type), unsigned(fileIdOf(e)));
}

// Font sets: the main font and nine aliases.
struct AliasRow {
    s32 target[2];
    s32 aliasId[2];
    const char* name[2];
    bool scaled;
    u8 slant;
};
// The two columns are the two sets. The row with aliases 32 and 23 gives each set's main font the
// id of the other set's main font: in set 0, 32 leads to 23, and in set 1, 23 leads to 32.
constexpr AliasRow kAliases[9] = {
    {{23, 32}, {38, 38}, {"vqs", "vqs"}, true, 0}, {{25, 25}, {39, 39}, {"vqa", "vqa"}, true, 0},
    {{23, 32}, {37, 37}, {"oss", "oss"}, false, 0}, {{23, 32}, {40, 40}, {"vqh", "vqh"}, false, 0},
    {{23, 32}, {41, 41}, {"wim", "wim"}, false, 4}, {{23, 32}, {42, 42}, {"wis", "wis"}, true, 4},
    {{23, 32}, {32, 23}, {"clm", "vqm"}, false, 0}, {{24, 33}, {33, 24}, {"cll", "vql"}, false, 0},
    {{23, 32}, {43, 43}, {"cls", "cls"}, true, 0},
};
constexpr s32 kMainFont[2] = {23, 32};
constexpr u32 kMainFontHeaps[2] = {0, 14};
s8 gFontSet = 2;   // neither set
s8 gFontStep = 0;
// Kept apart from gFontSet so that mnFontSetGet goes on answering with the old set until the new
// font has arrived.
s8 gFontTarget = 2;   // the set a switch under way puts in place
int gParts = 0;

int clampSet(int set) { return set < 0 ? 0 : set > 1 ? 1 : set; }
}  // namespace

// ---- resource lists ----

namespace {
// Requests one entry's file; false for a type that has none.
bool requestEntry(const MnResEntry& e) {
    const u32 id = fileIdOf(e);
    const s32 heaps[2] = {0, e.keepHeap};
    switch (e.type) {
    case MN_RES_FONT: {
        const u32 fh[2] = {0, u32(e.keepHeap)};
        if (fontIsLoaded(int(id)) != 1) fontLoad(int(id), fh);
        return true;
    }
    case MN_RES_TEXFILE: txhFileLoadHeaps(id, heaps); return true;
    case MN_RES_IMAGESET: {
        const ImsHeapPair ih{0, e.keepHeap};
        imsLoad(int(id), &ih);
        return true;
    }
    case MN_RES_MSGFILE: msgLoad(id, heaps); return true;
    case MN_RES_LAYOUT: mnLinkLayoutLoad(id, e.keepHeap); return true;
    case MN_RES_SPRITEANIM: mnLinkSpriteAnimLoad(id, e.keepHeap); return true;
    default: return false;
    }
}

// A held resource seen in place that someone else unloaded is asked for once
// more; true when that request went out now.
bool reloadGone(const MnResEntry& e) {
    // Only a resource that is held and was once seen registered qualifies. Clearing arrived below
    // limits this to one request: if the file stays away, the next poll with an idle loader
    // reports it as missing.
    Use* u = useOf(e.type, fileIdOf(e), false);
    if (!u || u->count <= 0 || !u->arrived || !requestEntry(e)) return false;
    u->arrived = false;
    dbgPrintf("menu resources: type %u id 0x%x went while held; loading it again", unsigned(e.type), unsigned(fileIdOf(e)));
    return true;
}
}  // namespace

void mnResListLoad(const MnResEntry* list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) {
        const MnResEntry& e = list[i];
        if (!requestEntry(e)) continue;
        // The request goes out even if another list already holds the resource; the count records
        // each holder. With no record left the resource is loaded but not counted.
        if (Use* u = useOf(e.type, fileIdOf(e), true)) ++u->count;
    }
}

// Returns 1 when there is nothing left to wait for, which includes entries reported as missing, so
// a caller can't take it as proof that each one is loaded. The walk stops at the first entry still
// pending, and later ones are marked as arrived on a later poll.
int mnResListIsLoaded(const MnResEntry* list, int count) {
    if (!list) return 1;
    for (int i = 0; i < count; ++i) {
        const MnResEntry& e = list[i];
        if (isRegistered(e)) {
            if (Use* u = useOf(e.type, fileIdOf(e), false)) u->arrived = true;
            continue;
        }
        // An unregistered entry may still be on its way while the loader is busy, so it's judged
        // only once the loader is idle.
        if (!fileAllDone()) return 0;
        if (reloadGone(e)) return 0;
        // The loader is idle and the resource never registered: it is missing
        // from the disc. Say so instead of waiting for ever.
        reportMissing(e);
    }
    return 1;
}

void mnResListFree(const MnResEntry* list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) {
        const MnResEntry& e = list[i];
        if (e.type > MN_RES_SPRITEANIM) continue;
        const u32 id = fileIdOf(e);
        // With two holders, the first release takes the count from 2 to 1 and stops here; the
        // second takes it to 0 and goes on to unload. An entry with no record, or with a count
        // already at 0, also goes on and is unloaded if registered.
        if (Use* u = useOf(e.type, id, false); u && u->count > 0 && --u->count > 0) continue;   // another list holds it
        if (!isRegistered(e)) continue;   // nothing arrived, nothing to free
        switch (e.type) {
        case MN_RES_FONT: fontUnload(int(id)); break;
        case MN_RES_TEXFILE: txhFileUnload(id); break;
        case MN_RES_IMAGESET: imsUnload(int(id)); break;
        case MN_RES_MSGFILE: msgUnload(id); break;
        case MN_RES_LAYOUT: mnLinkLayoutUnload(id); break;
        case MN_RES_SPRITEANIM: mnLinkSpriteAnimUnload(id); break;
        default: break;
        }
    }
}

// The id has to be the mapped file id for texture and message files, since it's compared directly
// with the stored one.
int mnResUseCount(u32 type, u32 id) {
    const Use* u = useOf(type, id, false);
    return u ? u->count : 0;
}
// Clears the records only; nothing is unloaded. A list loaded earlier is no longer counted as a
// holder.
void mnResUsesReset() {
    gUseCount = 0;
    gMissingCount = 0;
}

void mnResListStart(const MnResEntry* list, int count) {
    if (list) mnResListLoad(list, count);
}
int mnResListPoll(const MnResEntry* list, int count) { return mnResListIsLoaded(list, count); }
void mnResListRelease(const MnResEntry* list, int count) { mnResListFree(list, count); }

const MnResEntry* mnResBootList(int* count) {
    if (count) *count = 2;
    return kBootList;
}
const MnResEntry* mnResCommonList(int* count) {
    if (count) *count = 6;
    return kCommonList;
}
void mnResListLoadBoot() { mnResListStart(kBootList, 2); }
void mnResListLoadCommon() { mnResListStart(kCommonList, 6); }

MnResListJob* mnResListJobNew(const MnResEntry* list, int count) {
    auto* j = static_cast<MnResListJob*>(memCallocAny(1, sizeof(MnResListJob)));
    if (!j) return nullptr;
    // The list is kept by pointer, so it has to outlive the job. The step isn't set here, so the
    // record must arrive zeroed to begin at step 0.
    j->list = list;
    j->count = count;
    return j;
}

// Done, the record is freed and the resources stay loaded: the caller
// releases them with mnResListFree on its list.
int mnResListJobStep(MnResListJob* job) {
    if (!job) return 1;
    switch (job->step) {
    case 0:
        // Request and first poll fall on separate calls, so even a list already in memory takes
        // two steps.
        mnResListLoad(job->list, job->count);
        job->step = 1;
        return 0;
    case 1:
        if (!mnResListIsLoaded(job->list, job->count)) return 0;
        break;
    default: break;
    }
    // After this the caller's pointer is dead: the job must be neither stepped again nor passed to
    // mnResListJobFree.
    memFree(job);
    return 1;
}

void mnResListJobFree(MnResListJob* job) {
    if (!job) return;
    if (job->step != 0) mnResListFree(job->list, job->count);   // a job never started loaded nothing
    memFree(job);
}

// ---- font sets ----

int mnFontSetApply(int set, int makeCurrent) {
    // Any set number is forced to 0 or 1, as it indexes the two columns of each alias row. The
    // result is that of the last row alone.
    set = clampSet(set);
    int r = 0;
    for (const AliasRow& a : kAliases) {
        const f32 scale[2] = {0.8f, 0.8f};
        r = fontAliasAdd(a.target[set], a.aliasId[set], a.name[set], a.scaled ? scale : nullptr, a.slant);
    }
    // mnFontSetSwitch passes 0 here and records the set itself once the font is loaded.
    if (makeCurrent == 1) gFontSet = s8(set);
    return r;
}

int mnFontSetGet() { return gFontSet; }
void mnFontSetForget() {
    gFontSet = 2;
    gFontStep = 0;
}

// Call it repeatedly until it returns 1. The first effective call tears down and requests the new
// font; a later one, with the loader idle, finishes. While the loader is busy at the start,
// nothing is changed.
int mnFontSetSwitch(int set) {
    set = clampSet(set);
    if (gFontStep == 0) {
        if (gFontSet == set) return 1;
        if (!fileAllDone()) return 0;
        // These parts are taken down before the aliases and the old main font go, so they are
        // ended while their fonts still exist.
        mnBtnGuideReset();
        mnHeaderDelete();
        mnNowLoadingTerm();
        mnJukeLogTerm();
        fontAliasClear();
        // Before the first switch gFontSet is 2: no main font is held, and 2 would index past
        // kMainFont.
        if (gFontSet == 0 || gFontSet == 1) {
            fontUnlock(kMainFont[gFontSet]);
            fontUnload(kMainFont[gFontSet]);
        }
        fontLoad(kMainFont[set], kMainFontHeaps);
        mnFontSetApply(set, 0);
        gFontTarget = s8(set);
        gFontStep = 1;
        return 0;
    }
    // The set chosen at the first step, whatever the later calls ask.
    set = gFontTarget;
    if (!fileAllDone()) return 0;
    fontLock(kMainFont[set]);
    // Recorded only now, with the font loaded and locked.
    gFontSet = s8(set);
    uiTintPalette(set);
    // Starts again what the first step ended; the header deleted there isn't made again here.
    mnJukeLogSetSub();
    mnNowloadingMainInit();
    gFontStep = 0;
    // This reports the switch that was under way. If set 0 was begun and later calls asked for set
    // 1, set 0 is now in place and another round of calls is needed.
    return 1;
}

// ---- standard parts ----

void mnPartsInit() {
    mnNowloadingMainInit();
    mnEasyHelpInitMain();
    mnStatIconLoad();
    mnUiColorReset();
    mnFilterNodesInit();
    mnFilterNodesHide();
    // Does nothing if the line's task already exists, for instance after a font switch started it.
    mnJukeLogSetSub();
    gParts = 1;
}

void mnPartsTerm() {
    mnEasyHelpTerm();
    mnNowLoadingTerm();
    mnStatIconUnload();
    mnFilterNodesTerm();
    gParts = 0;
}

int mnPartsReady() { return gParts; }

void mnBootInitA(int, int) {}
void mnBootInitB() {}
