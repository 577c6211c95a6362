// The match engine's statistics services: kind classes and lists, handles, the
// log block, the recording steps, modules and sources, and the values the
// summaries read.
#include "overlays/game/game_stoppage_show.h"
#include "overlays/game/game_stats.h"

#include "console/codemap.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "overlays/game/game.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the match's counters, event lookups and listener slots in the engine's GmoStats block,
// which st() fetches anew per call and which may be null. Frame steps turn the run state into
// possession and touches, refreshLive builds the live summary pair from the counters, and queries
// read the same fields back. Start step 1 empties the log for a match that does not follow a host,
// end step 17 unlinks the listeners, and gmoStatsReset zeroes the counters. Once gmoSummariesTake
// has stored a pair, gmoMatchResultPtr answers that copy instead of the live one until the next
// reset.
constexpr u32 kNone = 0xffffffffu;

// Null when there is no engine. The callers test for it and answer with a neutral value, so the
// services can be called before the engine exists.
GmoStats* st(const char* entry) {
    GmoEngine* e = gmoEngine(entry);
    return e ? &e->stats : nullptr;
}

// Packs kinds into a 64-bit mask, one bit a kind: {6, 7} becomes 64 + 128 = 192. A kind must stay
// below 64; a larger one in these constexpr tables would not compile, since the shift is
// undefined.
constexpr u64 bits(std::initializer_list<u8> kinds) {
    u64 m = 0;
    for (u8 k : kinds) m |= u64(1) << k;
    return m;
}

// Indexed by the number gmoEvKindClassA to N pass to inClass, so the order of the rows is the
// classes' order. A row inserted in the middle would shift the meaning of those after it.
constexpr u64 kClasses[14] = {
    bits({1, 25, 30, 31, 32, 34}),                        // A
    bits({4, 6, 7, 8, 21, 22, 23, 24, 29, 35, 36}),       // B
    bits({10, 11, 15}),                                   // C
    bits({21, 22, 23}),                                   // D
    bits({1, 25, 34}),                                    // E
    bits({29, 30, 31}),                                   // F
    bits({3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 35, 36}),     // G
    bits({10, 11, 12, 13, 14, 15, 16, 17, 20, 27, 33}),   // H
    bits({11}),                                           // I
    bits({10, 11, 13}),                                   // J
    bits({10, 11, 15}),                                   // K
    bits({13, 14}),                                       // L
    bits({10, 11, 15}),                                   // M
    bits({6, 7}),                                         // N
};

// Shifts the class mask down by the kind and tests the lowest bit. Class C is 1024 + 2048 + 32768
// = 35840; for kind 11 the shift leaves 17, which is odd, so the answer is 1. The test against 64
// comes first because a wider shift of a u64 is undefined. The class number is not checked here:
// it must be 0 to 13.
int inClass(u32 c, u8 kind) { return kind < 64 && (kClasses[c] >> kind & 1) ? 1 : 0; }

constexpr u64 kLists[kGmoKindLists] = {
    bits({3, 4, 5}),
    bits({10, 11, 12, 13, 14, 15, 16, 17, 20, 25, 27, 33}),
    bits({3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 35, 36}),
    bits({11, 13, 15, 27}),
    bits({9, 10, 11, 13}),
    bits({10, 11, 13, 15}),
};

// Sources: A B C D E F G H.
constexpr u32 kSrcA = 0, kSrcB = 1, kSrcC = 2, kSrcD = 3, kSrcE = 4, kSrcF = 5, kSrcG = 6, kSrcH = 7;

// Puts a handler into the first empty slot of its source. The slots alone decide who is called;
// the node only records source and handler for its owner, and may be null. A zero handler is
// ignored, as zero marks an empty slot. With no slot free, neither the table nor the node is
// changed.
void link(u32 src, StatListenerNode* node, u32 fn, const char* entry) {
    GmoStats* s = st(entry);
    if (!s || !fn) return;
    // Linked again after a restart: one slot, or each post would reach it twice.
    for (u32 h : s->handlers[src])
        if (h == fn) {
            if (node) node->words[0] = src, node->words[1] = fn;
            return;
        }
    // Runs only after the whole row was searched for the same handler, so an empty slot ahead of
    // an existing entry cannot lead to a second link.
    for (u32& h : s->handlers[src])
        if (!h) {
            h = fn;
            if (node) node->words[0] = src, node->words[1] = fn;
            return;
        }
}

// Calls the linked handlers in slot order. The table is read again for each slot, so a handler
// that links another into a later slot of the same source has it called within this post.
void post(u32 src, u32 code, const u8* record) {
    GmoStats* s = st("gmoNotifyPost");
    if (!s) return;
    for (u32 k = 0; k < kGmoHandlers; ++k)
        if (const u32 fn = s->handlers[src][k]) codemap::call<void, u32, const u8*>(fn, code, record);
}

// The count goes on rising after the trace is full, so later steps are counted but not stored.
// Readers must cap it at kGmoStepTrace, as gmoStatStepTrace does.
void trace(GmoStats* s, u8 v) {
    if (s->stepCount < kGmoStepTrace) s->stepTrace[s->stepCount] = v;
    s->stepCount++;
}

void handlerCall(const char* entry) {
    if (GmoStats* s = st(entry)) s->handlerCalls++;
}

// The byte sizes of the saved modules. They must cover exactly the fields gmoStatModuleSave
// copies, because it advances by them and gmoStatModuleLoad accepts no other size.
constexpr u32 kModule0 = sizeof(GmoStats::own) + sizeof(GmoStats::possession) + sizeof(GmoStats::playedSteps);
constexpr u32 kModule1 = sizeof(GmoStats::touches);
constexpr u32 kModule2 = sizeof(GmoStats::goalsBy) + sizeof(GmoStats::assistsBy);

// The live pair from the engine's own counters.
void refreshLive(GmoEngine* e) {
    // The live bytes are laid out as two MatchSummary records, side 0 first. Only the fields set
    // below are written; the rest stay as they were.
    auto* pair = reinterpret_cast<MatchSummary*>(e->stats.live);
    for (u32 t = 0; t < 2; ++t) {
        MatchSummary& m = pair[t];
        // Total rebuilt from the four periods on every refresh, so repeated calls do not add up:
        // periods of 1, 0, 2 and 0 give 3.
        m.goals = 0;
        for (u32 p = 0; p < 4; ++p) {
            m.periodGoals[p] = s16(e->stats.periodGoals[t][p]);
            m.goals = s16(m.goals + m.periodGoals[p]);
        }
        m.stat6 = s16(e->stats.own[t][1]);
        m.stat12 = s16(e->stats.own[t][2]);
        m.stat14 = s16(e->stats.own[t][4]);
        // The summary field is one byte, so the count is held at 255 instead of wrapping to 0.
        m.stat16 = u8(std::min<u32>(e->stats.own[t][5], 255));
        m.sideValue = e->stats.possession[t];
    }
}

}  // namespace

int gmoEvKindClassA(u8 k) { return inClass(0, k); }
int gmoEvKindClassB(u8 k) { return inClass(1, k); }
int gmoEvKindClassC(u8 k) { return inClass(2, k); }
int gmoEvKindClassD(u8 k) { return inClass(3, k); }
int gmoEvKindClassE(u8 k) { return inClass(4, k); }
int gmoEvKindClassF(u8 k) { return inClass(5, k); }
int gmoEvKindClassG(u8 k) { return inClass(6, k); }
int gmoEvKindClassH(u8 k) { return inClass(7, k); }
int gmoEvKindClassI(u8 k) { return inClass(8, k); }
int gmoEvKindClassJ(u8 k) { return inClass(9, k); }
int gmoEvKindClassK(u8 k) { return inClass(10, k); }
int gmoEvKindClassL(u8 k) { return inClass(11, k); }
int gmoEvKindClassM(u8 k) { return inClass(12, k); }
int gmoEvKindClassN(u8 k) { return inClass(13, k); }

// Unlike inClass, this checks the list number too, since it comes from outside: an unknown list or
// a kind of 64 and above answers 0.
int gmoEvKindInList(u8 kind, u32 list) { return list < kGmoKindLists && kind < 64 && (kLists[list] >> kind & 1) ? 1 : 0; }

u32 gmoEvKindScoring(u32 i) { return gmoEvKindInList(gmoEvKind(i), 0); }
int gmoEvTestM(u32 i) { return gmoEvKindClassM(gmoEvKind(i)); }

// The empty log needs its own answer, though 0 - 1 in u32 would give the same value as kNone.
u32 gmoEvLast() {
    const u32 n = gmoEvEnd();
    return n ? n - 1 : kNone;
}

u32 gmoEvFindNextIn(u32 i, u32 list) { return gmoEvFindNext(i, list); }

// A start of kNone, as another search may have returned, lies past the log's end, so the loop does
// not run and kNone comes back.
u32 gmoEvFindForwardKind(u32 i, u8 kind) {
    const GmoEngine* e = gmoEngine("gmoEvFindForwardKind");
    for (u32 j = i; e && j < e->eventCount; ++j)
        if (e->events[j].kind == kind) return j;
    return kNone;
}

u32 gmoEvFindBackKind(u32 i, u8 kind) {
    const GmoEngine* e = gmoEngine("gmoEvFindBackKind");
    // kNone has to be refused here: the clamp below would otherwise turn it into the last event
    // and start a search nobody asked for.
    if (!e || e->eventCount == 0 || i == kNone) return kNone;
    // j stays one above the index tested, so the unsigned loop can end at 0 and still reach event
    // 0. With four events and i = 9, the search tests 3, 2, 1 and 0.
    for (u32 j = std::min(i, e->eventCount - 1) + 1; j > 0; --j)
        if (e->events[j - 1].kind == kind) return j - 1;
    return kNone;
}

u32 gmoEvNextOfActor(u32 i) {
    const GmoEngine* e = gmoEngine("gmoEvNextOfActor");
    // kNone + 1 would wrap to 0 and search the log from its first event.
    if (!e || i == kNone) return kNone;
    for (u32 j = i + 1; j < e->eventCount; ++j)
        if (gmoActorOf(e->events[j]) != 255) return j;
    return kNone;
}

// Handles past the log's end are clamped to the end, which serves as the one-past-the-last
// position and is not an event.
u32 gmoEvHandleOf(u32 index) { return std::min(index, gmoEvEnd()); }
u32 gmoEvIndexOfHandle(u32 handle) { return std::min(handle, gmoEvEnd()); }

// The limit itself is excluded: with limit 5 the search begins at event 4. Byte 1 of a line-up
// event is the side, not a player.
u32 gmoLineupEventAt(u32 limit, u32 side) {
    for (u32 j = std::min(limit, gmoEvEnd()); j > 0; --j)
        if (gmoEvKind(j - 1) == GMO_EV_LINEUP && gmoEvData(j - 1)[1] == side) return j - 1;
    return kNone;
}

// Three events need 4 + 3 x 16 = 52 bytes. Callers size the buffer with this before
// gmoLogBlockSave, which does not check for room.
u32 gmoLogBlockSize() {
    GmoEngine* e = gmoEngine("gmoLogBlockSize");
    return e ? 4 + e->eventCount * kGmoEventBytes : 0;
}

u8* gmoLogBlockSave(u8* p) {
    GmoEngine* e = gmoEngine("gmoLogBlockSave");
    if (!e || !p) return nullptr;
    wrU32(p, e->eventCount);
    std::memcpy(p + 4, e->events, e->eventCount * kGmoEventBytes);
    return p + 4 + e->eventCount * kGmoEventBytes;
}

const u8* gmoLogBlockLoad(const u8* p, u32 size) {
    GmoEngine* e = gmoEngine("gmoLogBlockLoad");
    if (!e || !p || size < 4) return nullptr;
    const u32 n = rdU32(p);
    // Both tests come before anything is written, so a refused block leaves the current log as it
    // was. Dividing the size avoids a product that could overflow: 52 bytes hold (52 - 4) / 16 = 3
    // events, so a count of 4 is refused.
    if (n > kGmoEventCapacity || (size - 4) / kGmoEventBytes < n) return nullptr;
    std::memcpy(e->events, p + 4, n * kGmoEventBytes);
    e->eventCount = n;
    e->logFull = 0;
    // Points just past the events read, not to the end of the given size, so a caller can go on
    // reading what follows the log.
    return p + 4 + n * kGmoEventBytes;
}

// ---- recording

void gmoStatFlagsSet(const u32*) {
    // The flag word is not read; the call itself turns recording on.
    if (GmoStats* s = st("gmoStatFlagsSet")) s->recording = 1;
}
void gmoStatFlagsClear() {
    if (GmoStats* s = st("gmoStatFlagsClear")) s->recording = 0;
}
int gmoStatRecording() {
    GmoStats* s = st("gmoStatRecording");
    return s ? s->recording : 0;
}

void gmoStatStartStep(u32 k) {
    GmoEngine* e = gmoEngine("gmoStatStartStep");
    if (!e) return;
    // Only the low four bits of k fit beside the 0x10 mark, so step 16 is traced as 0x10.
    trace(&e->stats, u8(0x10 | (k & 15)));
    // A follower's log is the host's, begun before this one's set-up: the
    // host's events already in it are this match's.
    if (k == 1 && !gmoFollowsHost()) {   // a new log
        e->eventCount = 0;
        e->logFull = 0;
        e->lastMinute = 255;
    }
}

void gmoStatEndStep(u32 k) {
    GmoStats* s = st("gmoStatEndStep");
    if (!s) return;
    trace(s, u8(0x40 | (k & 31)));
    // The last end step drops the listeners; they have to be linked again before a later match
    // posts to them.
    if (k == 17) gmoNotifyClearAll();
}

// Runs one numbered step of a frame. Only step 4 gives a meaningful result, whether a player holds
// the ball; the others answer 0. The guards come before the counter, so frameSteps counts steps
// actually run and is indexed only from 1 to 11.
int gmoStatFrameStep(u32 k) {
    GmoEngine* e = gmoEngine("gmoStatFrameStep");
    if (!e || k == 0 || k > 11) return 0;
    if (e->matchOverLogged) return 0;   // the figures were handed over at full time
    if (gmoShowRunning()) return 0;     // play stands for a stoppage shown: nothing to count
    GmoStats& s = e->stats;
    s.frameSteps[k]++;
    const MatchRunState* r = mchRun();
    const BallState* b = balGet();
    switch (k) {
    case 1:   // possession; a follower's comes with the host's figures
        // The holder goes first; with nobody holding the ball, its owner's side still earns the
        // step. playedSteps rises together with one side's possession, so the two sides' steps add
        // up to it.
        if ((r->ballHolder || r->ballOwner) && !gmoFollowsHost()) {
            const MatchActor* a = mchActor(r->ballHolder ? r->ballHolder : r->ballOwner);
            if (a && a->team < 2) {
                s.possession[a->team]++;
                s.playedSteps++;
            }
        }
        return 0;
    // Moves the pitch's x range to start at 0, then divides by 16: x = 0 gives 13465 >> 4 = 841, x
    // = 13465 gives 1683.
    case 2: s.cameraValue = u16(s32(b->x + 13465.0f) >> 4); return 0;
    case 4: return r->ballHolder ? 1 : 0;
    case 5:   // a touch of the holder
        // Counts changes of holder, not frames. A loose ball stores 0 as last holder, so a player
        // who loses the ball and takes it back earns a second touch.
        if (r->ballHolder != s.lastHolder && !gmoFollowsHost()) {
            s.lastHolder = r->ballHolder;
            const MatchActor* a = mchActor(r->ballHolder);
            if (a && a->team < 2 && a->slot < 32) s.touches[a->team][a->slot]++;
        }
        return 0;
    case 8: refreshLive(e); return 0;
    default: return 0;
    }
}

void gmoStatFinalStep(u32 k) {
    GmoEngine* e = gmoEngine("gmoStatFinalStep");
    if (!e) return;
    trace(&e->stats, u8(0x80 | (k & 15)));
    // Frame step 8 no longer refreshes once the match is logged as over, so the last counts reach
    // the live pair here.
    if (k == 1) refreshLive(e);
}

void gmoStatsReset(u32) {
    GmoEngine* e = gmoEngine("gmoStatsReset");
    if (!e) return;
    GmoStats& s = e->stats;
    std::memset(s.own, 0, sizeof s.own);
    std::memset(s.possession, 0, sizeof s.possession);
    s.playedSteps = 0;
    std::memset(s.touches, 0, sizeof s.touches);
    std::memset(s.goalsBy, 0, sizeof s.goalsBy);
    std::memset(s.assistsBy, 0, sizeof s.assistsBy);
    std::memset(s.periodGoals, 0, sizeof s.periodGoals);
    std::memset(s.live, 0, sizeof s.live);
    // Sends gmoMatchResultPtr back to the live pair; the bytes of the old copy can stay, as they
    // are no longer reached.
    s.haveTaken = 0;
    // No actor, so the first holder after the reset counts as a touch.
    s.lastHolder = 0;
}

void gmoStatStartLast() {
    if (GmoStats* s = st("gmoStatStartLast")) trace(s, 0x1f);
}

void gmoSideLineupFill(u8* out11, u32 side) {
    for (u32 k = 0; k < 11; ++k) out11[k] = gmoLineupSquadSlot(side & 1, k);
}

void gmoSideValuesFill(u8* out8, u32 side) {
    std::memset(out8, 0, 8);
    GmoStats* s = st("gmoSideValuesFill");
    // Possession steps in the first four bytes; the other four stay zero, as do all eight for a
    // side above 1.
    if (s && side < 2) wrU32(out8, s->possession[side]);
}

u32 gmoStatModuleSize(u32 k) {
    if (!st("gmoStatModuleSize")) return 0;
    return k == 0 ? kModule0 : k == 1 ? kModule1 : k == 2 ? kModule2 : 0;
}

// Returns the next write position, so modules can be saved one after another. A module without
// data writes nothing and returns p unchanged, in line with its size of 0. The buffer must have
// room for gmoStatModuleSize(k) bytes.
u8* gmoStatModuleSave(u32 k, u8* p) {
    GmoStats* s = st("gmoStatModuleSave");
    if (!s || !p) return nullptr;
    switch (k) {
    case 0:
        std::memcpy(p, s->own, sizeof s->own);
        std::memcpy(p + sizeof s->own, s->possession, sizeof s->possession);
        std::memcpy(p + sizeof s->own + sizeof s->possession, &s->playedSteps, sizeof s->playedSteps);
        return p + kModule0;
    case 1: std::memcpy(p, s->touches, kModule1); return p + kModule1;
    case 2:
        std::memcpy(p, s->goalsBy, sizeof s->goalsBy);
        std::memcpy(p + sizeof s->goalsBy, s->assistsBy, sizeof s->assistsBy);
        return p + kModule2;
    default: return p;
    }
}

// A chunk of another size than the module's own is passed over unread.
const u8* gmoStatModuleLoad(u32 k, const u8* p, u32 size) {
    GmoStats* s = st("gmoStatModuleLoad");
    if (!s || !p) return nullptr;
    if (size != gmoStatModuleSize(k)) return p + size;
    switch (k) {
    case 0:
        // The same order as in gmoStatModuleSave: own counters, possession, played steps. A change
        // to one needs the same change in the other.
        std::memcpy(s->own, p, sizeof s->own);
        std::memcpy(s->possession, p + sizeof s->own, sizeof s->possession);
        std::memcpy(&s->playedSteps, p + sizeof s->own + sizeof s->possession, sizeof s->playedSteps);
        break;
    case 1: std::memcpy(s->touches, p, kModule1); break;
    case 2:
        std::memcpy(s->goalsBy, p, sizeof s->goalsBy);
        std::memcpy(s->assistsBy, p + sizeof s->goalsBy, sizeof s->assistsBy);
        break;
    default: break;
    }
    // Past the whole chunk, as with a skipped one, so the caller stays in step with the chunks
    // that follow.
    return p + size;
}

// With a null out only the number of bytes is returned, still capped by max and by the trace's
// length.
u32 gmoStatStepTrace(u8* out, u32 max) {
    GmoStats* s = st("gmoStatStepTrace");
    if (!s) return 0;
    const u32 n = std::min({s->stepCount, max, kGmoStepTrace});
    if (out) std::memcpy(out, s->stepTrace, n);
    return n;
}

// ---- sources

void gmoNotifyAddA(StatListenerNode* n, u32 fn) { link(kSrcA, n, fn, "gmoNotifyAddA"); }
void gmoNotifyAddB(StatListenerNode* n, u32 fn) { link(kSrcB, n, fn, "gmoNotifyAddB"); }
void gmoEvHandlerSet(StatListenerNode* n, u32 fn) { link(kSrcC, n, fn, "gmoEvHandlerSet"); }
void gmoNotifyAddD(StatListenerNode* n, u32 fn) { link(kSrcD, n, fn, "gmoNotifyAddD"); }
void gmoNotifyAddE(StatListenerNode* n, u32 fn) { link(kSrcE, n, fn, "gmoNotifyAddE"); }
void gmoNotifyAddF(StatListenerNode* n, u32 fn) { link(kSrcF, n, fn, "gmoNotifyAddF"); }
void gmoNotifyAddG(StatListenerNode* n, u32 fn) { link(kSrcG, n, fn, "gmoNotifyAddG"); }
void gmoEvLoggedAdd(StatListenerNode* n, u32 fn) { link(kSrcH, n, fn, "gmoEvLoggedAdd"); }

void gmoNotifyPostA(u32 code, const u8* record) { post(kSrcA, code, record); }
void gmoNotifyPostC(u32 code, const u8* record) { post(kSrcC, code, record); }
void gmoNotifyPostD(u32 code, const u8* record) { post(kSrcD, code, record); }

// Has its own loop because handlers of source B take a side and a substitution list, and the call
// must match the handler's signature.
void gmoNotifyPostB(u32 side, const SubstitutionList* list) {
    GmoStats* s = st("gmoNotifyPostB");
    if (!s) return;
    for (u32 k = 0; k < kGmoHandlers; ++k)
        if (const u32 fn = s->handlers[kSrcB][k]) codemap::call<void, u32, const SubstitutionList*>(fn, side, list);
}

void gmoNotifyClearAll() {
    if (GmoStats* s = st("gmoNotifyClearAll")) std::memset(s->handlers, 0, sizeof s->handlers);
}

// The logged-event source: the resident listeners take (word, index).
void gmoStatPostLogged(u32 index) {
    GmoStats* s = st("gmoStatPostLogged");
    if (!s) return;
    for (u32 k = 0; k < kGmoHandlers; ++k)
        if (const u32 fn = s->handlers[kSrcH][k]) codemap::call<void, u32, u32>(fn, 0, index);
}

// These handlers ignore their arguments and only raise the shared call counter.
void gmoStatHandlerA(u32, const u8*) { handlerCall("gmoStatHandlerA"); }
void gmoStatHandlerB(u32, const SubstitutionList*) { handlerCall("gmoStatHandlerB"); }
void gmoStatHandlerC(u32, const u8*) { handlerCall("gmoStatHandlerC"); }
void gmoStatHandlerD(u32, const u8*) { handlerCall("gmoStatHandlerD"); }
void gmoStatHandlerE(u32, const u8*) { handlerCall("gmoStatHandlerE"); }
void gmoStatHandlerF(u32, const u8*) { handlerCall("gmoStatHandlerF"); }
void gmoStatHandlerG(u32, const u8*) { handlerCall("gmoStatHandlerG"); }
void gmoStatHandlerH(u32, const u8*) { handlerCall("gmoStatHandlerH"); }
void gmoStatHandlerI(u32, const u8*) { handlerCall("gmoStatHandlerI"); }
void gmoStatHandlerJ(u32, const u8*) { handlerCall("gmoStatHandlerJ"); }
void gmoStatHandlerK(u32, const u8*) { handlerCall("gmoStatHandlerK"); }
u32 gmoStatHandlerCalls() {
    GmoStats* s = st("gmoStatHandlerCalls");
    return s ? s->handlerCalls : 0;
}

// ---- values

u32 gmoPlayerValue(u32 side, u32 slot) {
    GmoStats* s = st("gmoPlayerValue");
    return s && side < 2 && slot < 32 ? s->touches[side][slot] : 0;
}

u32 gmoPlayerRating(u32 side, u32 slot) {
    GmoStats* s = st("gmoPlayerRating");
    if (!s || side > 1 || slot > 31) return 0;
    // Two goals and an assist give 60 + 16 + 3 = 79; six goals would give 108 and are held at 100.
    // A player with neither rates 60, while a slot out of range answers 0.
    return std::min<u32>(60 + 8 * s->goalsBy[side][slot] + 3 * s->assistsBy[side][slot], 100);
}

u32 gmoSideValue(u32 side) {
    GmoStats* s = st("gmoSideValue");
    return s && side < 2 ? s->possession[side] : 0;
}

u32 gmoPlayedSteps() {
    GmoStats* s = st("gmoPlayedSteps");
    return s ? s->playedSteps : 0;
}

// Answers the slot itself, so slot 0 is a valid yes: compare with 255, not with zero.
u8 gmoPlayerPresent(u32 side, u32 slot) {
    const MatchPlayer* p = gmoEngine("gmoPlayerPresent") ? mchPlayer(side, slot) : nullptr;
    return p && p->playerId ? u8(slot) : 255;
}

u8 gmoCurrentTimeCode(u32, u32) { return gmoCurrentTimeCode(); }
u8 gmoMatchTimeCode() { return gmoCurrentTimeCode(); }
// Drops the top bit of the time code: 140 becomes 12.
u8 gmoPlayerTeamSlot() { return u8(gmoCurrentTimeCode() & 127); }

void gmoPlayerTimeOp(u32 t, u32 side, u32 slot) {
    GmoStats* s = st("gmoPlayerTimeOp");
    if (s && side < 2 && slot < 32) s->playerTime[side][slot] = u8(t);
}

// Copies the time stored for out to in; the entry of out is kept.
void gmoPlayerPairOp(u32 side, u32 in, u32 out) {
    GmoStats* s = st("gmoPlayerPairOp");
    if (s && side < 2 && in < 32 && out < 32) s->playerTime[side][in] = s->playerTime[side][out];
}

void gmoSlotOpA(u32 side, u32 slot) {
    GmoStats* s = st("gmoSlotOpA");
    // One byte holds two counts: this one adds to the low four bits, gmoSlotOpB to the high four.
    // Two calls here and one there give 0x12. The sixteenth call here would carry into the other
    // count.
    if (s && side < 2 && slot < 18) s->slotOps[side][slot] = u8(s->slotOps[side][slot] + 1);
}

void gmoSlotOpB(u32 side, u32 slot) {
    GmoStats* s = st("gmoSlotOpB");
    if (s && side < 2 && slot < 18) s->slotOps[side][slot] = u8(s->slotOps[side][slot] + 0x10);
}

void gmoMarkLineupEvent(u32 index) {
    if (GmoStats* s = st("gmoMarkLineupEvent")) s->lastLineupEvent = index;
}
void gmoMarkTimeEvent(u32 index) {
    if (GmoStats* s = st("gmoMarkTimeEvent")) s->lastTimeEvent = index;
}

u16 gmoCameraValue() {
    GmoStats* s = st("gmoCameraValue");
    return s ? s->cameraValue : 0;
}

u32 gmoOwnCount(u32 side, u32 what) {
    GmoStats* s = st("gmoOwnCount");
    return s && side < 2 && what < 6 ? s->own[side][what] : 0;
}

void gmoStatQueryInit(StatQueryKey* out, u32 kind, u32 team, u32 player, u32 index) {
    if (!out) return;
    // Clears byte 3 as well, which no argument fills, so equal queries have equal bytes.
    std::memset(out->bytes, 0, 8);
    out->bytes[0] = u8(kind);
    out->bytes[1] = u8(team);
    out->bytes[2] = u8(player);
    wrU32(out->bytes + 4, index);
}

// Kind 2: a side's possession share; 3: a player's touches; 4: his rating.
f32 gmoStatQueryValue(const StatQueryKey* key, u32, u32) {
    if (!key) return 0.0f;
    // Masks instead of refusing, which keeps the lookups in range: player 33 reads slot 1.
    const u32 t = key->bytes[1] & 1, p = key->bytes[2] & 31;
    switch (key->bytes[0]) {
    case 2: {
        const u32 all = gmoSideValue(0) + gmoSideValue(1);
        // 300 steps against 100 give 0.75; before anyone has had the ball the share is even, which
        // also avoids dividing by zero.
        return all ? f32(gmoSideValue(t)) / f32(all) : 0.5f;
    }
    case 3: return f32(gmoPlayerValue(t, p));
    case 4: return f32(gmoPlayerRating(t, p));
    default: return 0.0f;
    }
}

// The cast drops the fraction: touches and ratings come through whole, a share of 0.75 becomes 0.
s32 gmoStatQueryValueB(const StatQueryKey* key, u32 column, u32 row) { return s32(gmoStatQueryValue(key, column, row)); }

// Cells out of range are clamped to the last column or row. A column is 26930 / 8 = 3366.25 wide,
// so column 4 starts at -13465 + 4 x 3366.25 = 0.
void gmoZoneRect(u32 c, u32 r, f32 out[4]) {
    if (!out) return;
    const f32 w = 26930.0f / 8.0f, d = 17458.0f / 6.0f;
    out[0] = -13465.0f + f32(std::min(c, 7u)) * w;
    out[1] = -8729.0f + f32(std::min(r, 5u)) * d;
    out[2] = w;
    out[3] = d;
}

// The inverse of gmoZoneRect: x = 0 gives 13465 / 3366.25 = 4. The far edge, x = 13465, gives 8
// and is clamped into column 7, as is a ball beyond it.
u32 gmoZoneColumn(f32 x) { return u32(std::clamp(s32((x + 13465.0f) / (26930.0f / 8.0f)), 0, 7)); }
u32 gmoZoneRow(f32 z) { return u32(std::clamp(s32((z + 8729.0f) / (17458.0f / 6.0f)), 0, 5)); }

void gmoSummariesTake(const u8* pair) {
    GmoStats* s = st("gmoSummariesTake");
    if (!s || !pair) return;
    // The caller's buffer must hold the full pair, as the length copied is that of the stored
    // copy.
    std::memcpy(s->taken, pair, sizeof s->taken);
    s->haveTaken = 1;
}

// Points into the engine's own state. Ask again after full time: a pointer taken during play still
// leads to the live pair, not to the copy handed over.
const MatchSummary* gmoMatchResultPtr() {
    GmoStats* s = st("gmoMatchResultPtr");
    if (!s) return nullptr;
    return reinterpret_cast<const MatchSummary*>(s->haveTaken ? s->taken : s->live);
}
