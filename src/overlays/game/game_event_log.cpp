// The event log's queries: the entries by index, and the searches with the
// predicates the presentation and commentary pass by address.
#include "console/codemap.h"
#include "overlays/game/game.h"

#include <algorithm>
#include <cstring>

// While a search runs, the engine is resident for all of it: the predicates'
// reads of the log take the engine from the search, not from the area lookup
// (nested searches keep the outer one's).
static GmoEngine* gSearching = nullptr;

namespace {
struct SearchScope {
    GmoEngine* saved;
    explicit SearchScope(GmoEngine* e) : saved(gSearching) { gSearching = e; }
    ~SearchScope() { gSearching = saved; }
};
GmoEngine* logEngine(const char* entry) { return gSearching ? gSearching : gmoEngine(entry); }
}  // namespace

static const GmoEvent* event(u32 i) {
    GmoEngine* e = logEngine("gmoEv");
    return e && i < e->eventCount ? &e->events[i] : nullptr;
}

u32 gmoEvBegin() { return 0; }
u32 gmoEvEnd() {
    GmoEngine* e = logEngine("gmoEvEnd");
    return e ? e->eventCount : 0;
}
u32 gmoEvNext(u32 i) { return i + 1 < gmoEvEnd() ? i + 1 : 0xffffffffu; }
u32 gmoEvPrev(u32 i) { return i > 0 && i <= gmoEvEnd() ? i - 1 : 0xffffffffu; }
u8 gmoEvKind(u32 i) {
    const GmoEvent* ev = event(i);
    return ev ? ev->kind : 0;
}
// Time stamps, line-ups and line values name no player: byte 1 holds their time or side.
u8 gmoEvActor(u32 i) {
    const GmoEvent* ev = event(i);
    return ev ? gmoActorOf(*ev) : 255;
}
const u8* gmoEvData(u32 i) {
    const GmoEvent* ev = event(i);
    return ev ? &ev->kind : nullptr;
}
int gmoEvSetData(u32 i, const u8* data8) {
    GmoEngine* e = gmoEngine("gmoEvSetData");
    if (!e || i >= e->eventCount || !data8) return 0;
    std::memcpy(&e->events[i].kind, data8, 8);
    return 1;
}

// Ranges are half-open; the last-match search leaves the limit itself out. A
// predicate is resolved once a search, not once an event; an unknown address
// matches nothing.
static u32 rangeEnd(u32 end) { return std::min(end, gmoEvEnd()); }
using GmoPred = u32(u32);
static GmoPred* resolve(u32 pred) { return codemap::lookup<GmoPred>(pred); }

u32 gmoEvFindIf(u32 begin, u32 end, u32 pred) {
    SearchScope scope(gmoEngine("gmoEvFindIf"));
    GmoPred* f = resolve(pred);
    for (u32 i = begin, e = rangeEnd(end); f && i < e; ++i)
        if (f(i)) return i;
    return 0xffffffffu;
}

u32 gmoEvFindLastIf(u32 begin, u32 end, u32 pred) {
    SearchScope scope(gmoEngine("gmoEvFindLastIf"));
    GmoPred* f = resolve(pred);
    if (!f || begin == 0xffffffffu) return 0xffffffffu;
    u32 last = 0xffffffffu;
    // forward, so that predicates with state see the events in their order
    for (u32 i = begin, e = rangeEnd(end); i < e; ++i)
        if (f(i)) last = i;
    return last;
}

u32 gmoEvFindNth(u32 begin, u32 end, u32 pred, u32 n) {
    SearchScope scope(gmoEngine("gmoEvFindNth"));
    GmoPred* f = resolve(pred);
    for (u32 i = begin, e = rangeEnd(end); f && i < e && n > 0; ++i)
        if (f(i) && --n == 0) return i;
    return 0xffffffffu;
}

// The sum of the predicate's answers: a predicate that answers a count adds it.
u32 gmoEvCountIn(u32 begin, u32 end, u32 pred) {
    SearchScope scope(gmoEngine("gmoEvCountIn"));
    GmoPred* f = resolve(pred);
    u32 n = 0;
    for (u32 i = begin, e = rangeEnd(end); f && i < e; ++i) n += f(i);
    return n;
}

u32 gmoEvFindNext(u32 i, u32 list) {
    const GmoEngine* e = logEngine("gmoEvFindNext");
    if (!e || i == 0xffffffffu) return 0xffffffffu;
    for (u32 j = i + 1; j < e->eventCount; ++j)
        if (gmoEvKindInList(e->events[j].kind, list)) return j;
    return 0xffffffffu;
}

u32 gmoEvFindPrevIn(u32 i, u32 list) {
    const GmoEngine* e = logEngine("gmoEvFindPrevIn");
    if (!e) return 0xffffffffu;
    for (u32 j = std::min(i, e->eventCount); j > 0; --j)
        if (gmoEvKindInList(e->events[j - 1].kind, list)) return j - 1;
    return 0xffffffffu;
}

u32 gmoEvCountKind(u8 kind) {
    const GmoEngine* e = logEngine("gmoEvCountKind");
    u32 n = 0;
    for (u32 i = 0; e && i < e->eventCount; ++i) n += e->events[i].kind == kind ? 1 : 0;
    return n;
}

u32 gmoEvIndexOfMark(u32 minute) {
    const GmoEngine* e = logEngine("gmoEvIndexOfMark");
    for (u32 i = 0; e && i < e->eventCount; ++i)
        if (e->events[i].kind == GMO_EV_TIME && e->events[i].actor == minute) return i;
    return 0xffffffffu;
}
