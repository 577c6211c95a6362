// Statistics recording: start and stop around a match, the listener nodes in
// their six groups, the per-step module work, the saved state, and the handlers
// that turn the engine's notifications into log corrections and player updates.
#include "match/match_stats.h"

#include "console/codemap.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kNone = kMssNone;
constexpr u32 kChunks = 16;
constexpr u32 kStateHead = 4 + 2 * kChunks;   // count word and size table

// The single instance is static because the listener nodes and the flag word are handed out by
// address and must not move while recording runs.
struct Recording {
    u32 groupFlags;
    // Points to groupFlags while recording, null otherwise.
    u32* activeMark;
    u16 chunkSizes[kChunks];
    StatListenerNode nodes[18];
};
Recording gRec{};

using Adder = void (*)(StatListenerNode*, u32);
struct Listener {
    u32 group;
    Adder add;
    u32 (*handler)();   // the handler's code address
};

template <auto Fn>
u32 addr() { return codemap::resident(Fn); }

// Row n uses gRec.nodes[n], so there must be a node for every row. Group 0x10 has no row; its bit
// switches on frame step 11.
const Listener kListeners[18] = {
    {0x01, gmoNotifyAddA, addr<&gmoStatHandlerA>},
    {0x01, gmoNotifyAddB, addr<&gmoStatHandlerB>},
    {0x01, gmoEvHandlerSet, addr<&gmoStatHandlerC>},
    {0x01, gmoNotifyAddD, addr<&gmoStatHandlerD>},
    {0x01, gmoNotifyAddE, addr<&gmoStatHandlerE>},
    {0x01, gmoNotifyAddD, addr<&mssRewriteLastEvent>},
    {0x01, gmoNotifyAddD, addr<&mssRepostCode8>},
    {0x01, gmoNotifyAddA, addr<&mssZoneMapsUpdate>},
    {0x02, gmoNotifyAddD, addr<&gmoStatHandlerF>},
    {0x02, gmoNotifyAddE, addr<&gmoStatHandlerG>},
    {0x02, gmoNotifyAddF, addr<&gmoStatHandlerH>},
    {0x04, gmoNotifyAddG, addr<&gmoStatHandlerI>},
    {0x04, gmoNotifyAddF, addr<&gmoStatHandlerJ>},
    {0x04, gmoNotifyAddB, addr<&mssOnPlayerChanges>},
    {0x04, gmoNotifyAddA, addr<&mssOnSquadTimeCode2>},
    {0x04, gmoNotifyAddD, addr<&mssOnSquadTimeCode8>},
    {0x08, gmoEvLoggedAdd, addr<&mssOnEventLogged>},
    {0x20, gmoNotifyAddE, addr<&gmoStatHandlerK>},
};

void eachPresentPlayer(u32 t) {
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < 32; ++slot)
            if (gmoPlayerPresent(side, slot) != 255 && gmoPlayerSlot(side, slot) != 255) gmoPlayerTimeOp(t, side, slot);
}

}  // namespace

u32 mssGroupFlags() { return gRec.groupFlags; }
int mssRecording() { return gRec.activeMark ? 1 : 0; }

// A second start is ignored. The flag word is cleared before the listeners are added, because
// registration skips groups whose bit is set; afterwards side 0 and then side 1 are posted with
// their line-up and values.
void mssStartEventLog(s32 flags) {
    if (gRec.activeMark) return;
    gRec.activeMark = &gRec.groupFlags;
    gRec.groupFlags = 0;
    gmoStatFlagsSet(&gRec.groupFlags);
    for (u32 k = 1; k <= 16; ++k) gmoStatStartStep(k);
    mssRegisterCallbacks(flags);
    gmoStatsReset(0);
    for (u32 side = 0; side < 2; ++side) {
        // Byte 0 is the side, the line-up starts at byte 1 and the side values at byte 12, which
        // leaves them eight bytes.
        u8 rec[20] = {};
        rec[0] = u8(side);
        gmoSideLineupFill(rec + 1, side);
        gmoSideValuesFill(rec + 12, side);
        gmoNotifyPostC(1, rec);
    }
    gmoStatStartLast();
}

void mssStopEventLog() {
    if (!gRec.activeMark) return;
    for (u32 k = 1; k <= 17; ++k) {
        if (k == 14) gmoStatFlagsClear();
        else gmoStatEndStep(k);
    }
    gRec.groupFlags = 0;
    gRec.activeMark = nullptr;
}

void mssRegisterCallbacks(s32 flags) {
    // Takes the wanted groups that are not yet registered, so a node is not added twice: with 0x01
    // registered, a request of 0x07 adds groups 0x02 and 0x04.
    const u32 fresh = u32(flags) & 0x3fu & ~gRec.groupFlags;
    for (u32 n = 0; n < 18; ++n)
        if (fresh & kListeners[n].group) kListeners[n].add(&gRec.nodes[n], kListeners[n].handler());
    gRec.groupFlags |= fresh;
}

void mssFrame() {
    gmoStatFrameStep(1);
    gmoStatFrameStep(2);
    gmoStatFrameStep(3);
    if (gmoStatFrameStep(4)) {
        gmoStatFrameStep(5);
        gmoStatFrameStep(6);
        gmoStatFrameStep(7);
    }
    gmoStatFrameStep(8);
    gmoStatFrameStep(9);
    gmoStatFrameStep(10);
    if (gRec.groupFlags & 0x10) gmoStatFrameStep(11);
}

// Chunks 0-12 and 14 belong to modules, 13 is the four-byte flag word and 15 is empty. Sizes are
// stored in 16 bits, so a module's state has to stay below 65536 bytes. The next call rewrites the
// returned array.
const u16* mssStateChunkSizes() {
    for (u32 k = 0; k <= 12; ++k) gRec.chunkSizes[k] = u16(gmoStatModuleSize(k));
    gRec.chunkSizes[13] = 4;
    gRec.chunkSizes[14] = u16(gmoStatModuleSize(14));
    gRec.chunkSizes[15] = 0;
    return gRec.chunkSizes;
}

// The bytes mssSaveState writes: the count word and table, then the chunks. The
// resume finds the log block this many bytes after the start of the state.
u32 mssStateSize() {
    const u16* s = mssStateChunkSizes();
    u32 n = kStateHead;
    for (u32 k = 0; k < kChunks; ++k) n += s[k];
    return n;
}

// The buffer must hold mssStateSize bytes. The result points past the last byte written, or is
// null when a module refuses, and then the buffer is partly filled.
u8* mssSaveState(u8* p) {
    if (!p) return nullptr;
    const u16* sizes = mssStateChunkSizes();
    wrU32(p, kChunks);
    for (u32 k = 0; k < kChunks; ++k) wrU16(p + 4 + 2 * k, sizes[k]);
    u8* q = p + kStateHead;
    for (u32 k = 0; k <= 12; ++k)
        if (!(q = gmoStatModuleSave(k, q))) return nullptr;
    std::memcpy(q, &gRec.groupFlags, 4);
    return gmoStatModuleSave(14, q + 4);
}

// With no length given, the bounds tests have no real size to go by, so the caller must have the
// whole block in memory.
const u8* mssLoadState(const u8* p) { return mssLoadState(p, 0xffffffffu); }

namespace {

// The stored chunks in place, once their sizes are known to fit.
const u8* loadChunks(const u8* q, const u16* sizes) {
    for (u32 k = 0; k <= 12; ++k)
        if (!(q = gmoStatModuleLoad(k, q, sizes[k]))) return nullptr;
    u32 flags = gRec.groupFlags;
    std::memcpy(&flags, q, std::min<u32>(sizes[13], 4));
    gRec.groupFlags = flags;
    return gmoStatModuleLoad(14, q + sizes[13], sizes[14]);
}

}  // namespace

// Every stored count and size is held against the bytes there are before
// anything is taken, and a chunk its module refuses puts the state back: a
// refused block changes nothing.
const u8* mssLoadState(const u8* p, u32 size) {
    if (!p || size < 4) return nullptr;
    const u32 n = rdU32(p);
    // Worked out in 64 bits so that a huge count cannot wrap: 0x80000000 entries would come to 4
    // bytes in 32 bits and pass the test.
    const u64 table = 4 + 2 * u64(n);
    if (table > size) return nullptr;
    u16 sizes[kChunks] = {};
    u64 total = table;
    // A table with fewer than 16 entries leaves the other sizes at 0; in a longer one the extra
    // entries are stepped over.
    for (u32 k = 0; k < std::min(n, kChunks); ++k) total += sizes[k] = rdU16(p + 4 + 2 * k);
    if (total > size) return nullptr;
    std::vector<u8> before(mssStateSize());
    const bool kept = mssSaveState(before.data()) != nullptr;
    if (const u8* q = loadChunks(p + table, sizes)) return q;
    if (kept) loadChunks(before.data() + kStateHead, mssStateChunkSizes());
    return nullptr;
}

u8* mssSaveLogBlock(u8* p) { return gmoLogBlockSave(p); }
const u8* mssLoadLogBlock(const u8* p, u32 size) { return gmoLogBlockLoad(p, size); }
u32 mssLogBlockSize() { return gmoLogBlockSize(); }
u16 mssForwardCameraValue() { return gmoCameraValue(); }

// Turns the last event into a flagged shot when notification 6 or 7 names its actor. Kind 11 with
// byte 5 at 0x21, if class M admits it, becomes kind 10 with 0x05. A repeat on the same event
// finds kind and flag already set and runs no slot operation.
void mssRewriteLastEvent(u32 code, const u8* record) {
    if ((code != 6 && code != 7) || !record) return;
    u32 e = gmoEvFindPrevIn(gmoEvEnd(), 1);
    // An event of kind 25 may follow the one that is meant, so one of them is stepped over.
    if (e != kNone && gmoEvKind(e) == 25) e = gmoEvFindPrevIn(e, 1);
    if (e == kNone || !gmoEvTestM(e) || gmoEvActor(e) != record[0]) return;
    const u8* d = gmoEvData(e);
    if (!d) return;
    u8 copy[8];
    std::memcpy(copy, d, 8);
    bool kindChanged = false, flagSet = false;
    if (copy[0] != 10) {
        copy[0] = 10;
        copy[5] &= u8(~0x70u);
        kindChanged = true;
    }
    if (!(copy[5] & 4)) {
        copy[5] |= 4;
        flagSet = true;
    }
    gmoEvSetData(e, copy);
    const u32 side = copy[1] >> 5 & 1, slot = gmoPlayerSlot(side, copy[1] & 31);
    // The log is corrected by now; a player outside the 18 slots just gets no slot update.
    if (slot >= 18) return;
    if (kindChanged) {
        gmoSlotOpA(side, slot);
        gmoSlotOpB(side, slot);
    } else if (flagSet) {
        gmoSlotOpA(side, slot);
    }
}

void mssRepostCode8(u32 code, const u8* record) {
    // The new code 8 is neither 9 nor 10, so this handler does not answer its own post.
    if (code == 9 || code == 10) gmoNotifyPostD(8, record);
}

void mssOnSquadTimeCode8(u32 code, const u8* record) {
    if (record && code == 8) eachPresentPlayer(gmoCurrentTimeCode(code, 0));
}

void mssOnSquadTimeCode2(u32 code, const u8* record) {
    // Byte 2 is one higher than the time wanted: 46 gives 45. Zero is refused because it would
    // wrap.
    if (record && code == 2 && record[2] > 0) eachPresentPlayer(u32(record[2] - 1));
}

void mssOnPlayerChanges(u32 side, const SubstitutionList* list) {
    if (!list) return;
    const u32 t = gmoCurrentTimeCode();
    // The list has eleven places, so the count is held to 0-11.
    const u32 n = u32(std::clamp(list->count, 0, 11));
    for (u32 k = 0; k < n; ++k) {
        gmoPlayerTimeOp(t, side, list->outgoing[k]);
        gmoPlayerPairOp(side, list->incoming[k] & 31u, list->outgoing[k]);
    }
}

void mssOnEventLogged(u32, u32 e) {
    const u8 k = gmoEvKind(e);
    if (k == 30) gmoMarkLineupEvent(e);
    else if (k == 1) gmoMarkTimeEvent(e);
}
