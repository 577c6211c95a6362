// Counts and finds over the event log between time marks or event positions,
// the per-player period values, the end-of-match summaries and the engine's
// query values.
#include "match/match_stats.h"
#include "match/stat_query.h"

#include "match/match_players.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kNone = kMssNone;

// The subject of the current query. Each count or find writes it here and then passes on only a
// function number, so the setter must run before the log is walked. It stays after the call, and
// nested queries would overwrite each other's subject.
StatFilterState gFilter{255, 0, 0, 255};
u8 gAuxByte = 0;

// As a start, mark 0 is the beginning of the log; as an end, mark 255 is its end. Marks 0 and 255
// together therefore cover the whole log.
u32 fromIndex(u32 mark) { return mark == 0 ? gmoEvBegin() : gmoEvIndexOfMark(mark); }
u32 toIndex(u32 mark) { return mark == 255 ? gmoEvEnd() : gmoEvIndexOfMark(mark); }

// Leaves the team of an earlier query in place, as setTeam leaves the player. Both reset lastActor
// to 255 so that nothing of the previous walk carries over.
void setPlayer(u8 key, u8 period) {
    gFilter.player = key;
    gFilter.period = period;
    gFilter.lastActor = 255;
}

void setTeam(u32 side, u8 period) {
    gFilter.team = u8(side);
    gFilter.period = period;
    gFilter.lastActor = 255;
}

// The period byte an index form starts with: the time of from for the two
// statistics that read it, else 0.
u8 startPeriod(u32 from, bool reads) { return from != kNone && reads ? mssTimeByteOf(from) : 0; }

// The numbers differ between the two tables: 23 and 24 for players, 21 and 22 for teams.
bool playerReadsPeriod(u32 stat) { return stat == 23 || stat == 24; }
bool teamReadsPeriod(u32 stat) { return stat == 21 || stat == 22; }

// Keeps the low 16 bits, so counts above 32767 turn negative: 40000 becomes -25536.
s16 count16(u32 v) { return s16(u16(v)); }

}  // namespace

StatFilterState* mssFilter() { return &gFilter; }

// Counts between two time marks. A statistic without a function gives 0, though the filter has
// been changed by then.
u32 mssCountPlayerStat(u32 fromMark, u32 toMark, u8 key, u32 stat) {
    setPlayer(key, u8(fromMark));
    const u32 fn = mssPlayerStatFn(stat);
    return fn ? gmoEvCountIn(fromIndex(fromMark), toIndex(toMark), fn) : 0;
}

u32 mssCountTeamStat(u32 fromMark, u32 toMark, u32 side, u32 stat) {
    setTeam(side, u8(fromMark));
    const u32 fn = mssTeamStatFn(stat);
    return fn ? gmoEvCountIn(fromIndex(fromMark), toIndex(toMark), fn) : 0;
}

// Same set-up as the count, but gives the log position of a match chosen by n, or kNone when the
// statistic has no function.
u32 mssFindPlayerStat(u32 fromMark, u32 toMark, u8 key, u32 stat, u32 n) {
    setPlayer(key, u8(fromMark));
    const u32 fn = mssPlayerStatFn(stat);
    return fn ? gmoEvFindNth(fromIndex(fromMark), toIndex(toMark), fn, n) : kNone;
}

u32 mssFindTeamStat(u32 fromMark, u32 toMark, u32 side, u32 stat, u32 n) {
    setTeam(side, u8(fromMark));
    const u32 fn = mssTeamStatFn(stat);
    return fn ? gmoEvFindNth(fromIndex(fromMark), toIndex(toMark), fn, n) : kNone;
}

// Here from and to are log positions, used as they are. The period is looked up from the log only
// for the statistics that read it, and is 0 for the others.
u32 mssCountPlayerStatIn(u32 from, u32 to, u8 key, u32 stat) {
    setPlayer(key, startPeriod(from, playerReadsPeriod(stat)));
    const u32 fn = mssPlayerStatFn(stat);
    return fn ? gmoEvCountIn(from, to, fn) : 0;
}

u32 mssCountTeamStatIn(u32 from, u32 to, u32 side, u32 stat) {
    setTeam(side, startPeriod(from, teamReadsPeriod(stat)));
    const u32 fn = mssTeamStatFn(stat);
    return fn ? gmoEvCountIn(from, to, fn) : 0;
}

u32 mssFindPlayerStatIn(u32 from, u32 to, u8 key, u32 stat, u32 n) {
    setPlayer(key, startPeriod(from, playerReadsPeriod(stat)));
    const u32 fn = mssPlayerStatFn(stat);
    return fn ? gmoEvFindNth(from, to, fn, n) : kNone;
}

u32 mssFindTeamStatIn(u32 from, u32 to, u32 side, u32 stat, u32 n) {
    setTeam(side, startPeriod(from, teamReadsPeriod(stat)));
    const u32 fn = mssTeamStatFn(stat);
    return fn ? gmoEvFindNth(from, to, fn, n) : kNone;
}

// The only find that asks for the last match in the range; it takes positions, not marks.
u32 mssFindLastTeamStatIn(u32 from, u32 to, u32 side, u32 stat) {
    setTeam(side, startPeriod(from, teamReadsPeriod(stat)));
    const u32 fn = mssTeamStatFn(stat);
    return fn ? gmoEvFindLastIf(from, to, fn) : kNone;
}

// Range codes 8, 9 and 10 are the halves and the whole match, others the
// engine's time segments.
u32 mssCountPlayerStatOverRange(u32 side, u32 player, u32 stat, u32 range) {
    // The key packs the side into bit 5 and the player into bits 0-4, so side 1, player 7 is 39.
    // Player 32 would spill into the side bit and count for someone else, hence the refusal.
    if (side > 1 || player > 31) return 0;
    u32 from, to;
    switch (range) {
    case 8: from = 0, to = 45; break;
    case 9: from = 45, to = 90; break;
    case 10: from = 0, to = 120; break;
    // A segment ends where the next one starts.
    default: from = gmoSegmentStart(range), to = gmoSegmentStart(range + 1); break;
    }
    return mssCountPlayerStat(from, to, u8(side << 5 | player), stat);
}

u32 statPlayerQuery(u32 team, u32 slot, u32 statistic, u32 period, u32) {
    return mssCountPlayerStatOverRange(team, slot, statistic, period);
}

s16 mssPlayerPeriodStat(u32 side, u32 player, u32 selector, u32 range) {
    // Selectors 0 and 1, 2 and 3, 4 and 5 share a statistic. The odd one of each pair also adds a
    // value kept in the player's record, whatever the range asked for.
    static constexpr s8 kStat[8] = {0, 0, 1, 1, 2, 2, 18, 3};
    if (selector >= 8 || side > 1 || player > 31) return 0;
    u32 v = mssCountPlayerStatOverRange(side, player, u32(kStat[selector]), range);
    if (selector == 1 || selector == 3 || selector == 5) {
        if (const MatchPlayer* p = mchPlayer(side, player))
            v += selector == 1 ? u32(s32(p->engineValue)) : selector == 3 ? p->engineCount1 : p->engineCount2;
    }
    return count16(v);
}

u32 mssTimeEventOf(u32 index) {
    // Looks back from the position for an event of kind 1. If there is none, or no position was
    // given, the first one in the log serves, and kNone is left only when the log holds none.
    u32 t = index != kNone ? gmoEvFindBackKind(index, 1) : kNone;
    if (t == kNone) t = gmoEvFindForwardKind(gmoEvBegin(), 1);
    return t;
}

u8 mssTimeByteOf(u32 index) {
    const u32 t = mssTimeEventOf(index);
    const u8* d = t != kNone ? gmoEvData(t) : nullptr;
    // Without a time event or its data the time reads as 0, the same as a real 0.
    return d ? d[1] : 0;
}

bool mssEventPoint(u32 index, f32* x, f32* z) {
    const u8* d = gmoEvData(index);
    if (!d) return false;
    // One 16-bit value holds a grid cell as row x 312 + column. 15000 is column 24, row 48, which
    // gives x about -11387 and z about -4720. On failure x and z are left untouched.
    const u32 v = rdU16(d + 2);
    *x = f32(v % 312) * 86.591637f - 13465.0f;
    *z = f32(v / 312) * 83.531097f - 8729.0f;
    return true;
}

// The path the player ran with the ball: from each of his carrying events
// (kinds 27 and 15) to his next one, in pitch units / 256.
f32 mssPlayerCarryDistance(u32 from, u32 to, u8 key) {
    const u32 end = gmoEvEnd();
    // Key 255 stands for no player, and a range that is reversed or reaches outside the log gives
    // 0 instead of being cut to fit.
    if (key == 255 || from == kNone || to == kNone || from > to || from < gmoEvBegin() || to > end) return 0.0f;
    f32 sum = 0.0f, px = 0.0f, pz = 0.0f;
    bool have = false;
    for (u32 i = from; i < to; i = gmoEvNext(i)) {
        const u8 k = gmoEvKind(i);
        f32 x, z;
        // Other players' events and events without a position are skipped without breaking the
        // chain, so the next carrying event still joins to the last one found.
        if ((k != 27 && k != 15) || gmoEvActor(i) != key || !mssEventPoint(i, &x, &z)) continue;
        // Straight lines between successive points; a single point gives 0. A step of 3072 by 4096
        // is 5120 long, or 20 after the division.
        if (have) sum += std::sqrt((x - px) * (x - px) + (z - pz) * (z - pz));
        px = x, pz = z, have = true;
    }
    return sum / 256.0f;
}

bool mssInPenaltyArea(u32 index) {
    f32 x, z;
    if (!mssEventPoint(index, &x, &z)) return false;
    // Covers both ends of the pitch, whichever side acted. The limits themselves lie outside. The
    // cell worked out in mssEventPoint, -11387 and -4720, is inside.
    return (x > 9241.0f || x < -9241.0f) && z < 5160.0f && z > -5160.0f;
}

void mssBuildPlayerSummary(MatchSummaryPlayer* out, u8 key) {
    if (!out) return;
    // Undoes the packing of the key: 39 is side 1, slot 7.
    const u32 side = key >> 5 & 1, slot = key & 31;
    out->goals = 0;
    for (u32 p = 0; p < 4; ++p) {
        out->periodGoals[p] = count16(mssCountPlayerStat(gmoPeriodStart(p), gmoPeriodStart(p + 1), key, 0));
        // The total is the sum of the four periods, not a count of its own, so the two always
        // agree.
        out->goals = s16(out->goals + out->periodGoals[p]);
    }
    // From here on the counts run over the whole log.
    out->stat1 = count16(mssCountPlayerStat(0, 255, key, 1));
    out->stat18 = count16(mssCountPlayerStat(0, 255, key, 18));
    out->stat4 = count16(mssCountPlayerStat(0, 255, key, 4));
    out->stat12 = count16(mssCountPlayerStat(0, 255, key, 12));
    out->stat10 = count16(mssCountPlayerStat(0, 255, key, 10));
    out->stat14 = count16(mssCountPlayerStat(0, 255, key, 14));
    out->stat16 = u8(mssCountPlayerStat(0, 255, key, 16));
    out->stat17 = u8(mssCountPlayerStat(0, 255, key, 17));
    out->playerValue = gmoPlayerValue(side, slot);
    out->rating = f32(gmoPlayerRating(side, slot));
}

namespace {
alignas(4) u8 gPosted[2 * sizeof(MatchSummary)];
// Tells whether gPosted holds a pair. Clearing drops only this flag; the bytes stay until the next
// post.
bool gPostedKept = false;
}  // namespace

void mssBuildSummary(MatchSummary* out, u32 side) {
    if (!out) return;
    // Needed twice over: places that no slot maps to are never written, and the goals below are
    // added up from 0.
    std::memset(out, 0, sizeof *out);
    side &= 1;
    for (u32 slot = 0; slot < 32; ++slot) {
        // The record's place comes from the engine's numbering, not from the squad slot, while the
        // key still uses the slot.
        const u32 s = gmoPlayerSlot(side, slot);
        // the engine gives 0-17 or 255; anything else has no record to fill
        if (s < 18) mssBuildPlayerSummary(&out->players[s], u8(side << 5 | slot));
    }
    for (u32 p = 0; p < 4; ++p) {
        out->periodGoals[p] = count16(mssCountTeamStat(gmoPeriodStart(p), gmoPeriodStart(p + 1), side, 0));
        out->goals = s16(out->goals + out->periodGoals[p]);
    }
    out->stat2 = count16(mssCountTeamStat(0, 255, side, 2));
    out->stat5 = count16(mssCountTeamStat(0, 255, side, 5));
    out->stat6 = count16(mssCountTeamStat(0, 255, side, 6));
    out->stat12 = count16(mssCountTeamStat(0, 255, side, 12));
    out->stat10 = count16(mssCountTeamStat(0, 255, side, 10));
    out->stat14 = count16(mssCountTeamStat(0, 255, side, 14));
    out->stat15 = count16(mssCountTeamStat(0, 255, side, 15));
    out->stat21 = count16(mssCountTeamStat(0, 255, side, 21));
    out->stat22 = count16(mssCountTeamStat(0, 255, side, 22));
    out->stat16 = u8(mssCountTeamStat(0, 255, side, 16));
    out->stat17 = u8(mssCountTeamStat(0, 255, side, 17));
    out->sideValue = gmoSideValue(side);
}

void mssPostMatchSummary() {
    // The order matters: steps 1 to 12 run before anything is counted, the pair is handed over and
    // then kept, and step 13 and the zone maps follow. The kept copy is made after the handover,
    // so it holds the pair as that call left it.
    for (u32 k = 1; k <= 12; ++k) gmoStatFinalStep(k);
    alignas(4) u8 pair[2 * sizeof(MatchSummary)];
    mssBuildSummary(reinterpret_cast<MatchSummary*>(pair), 0);
    mssBuildSummary(reinterpret_cast<MatchSummary*>(pair + sizeof(MatchSummary)), 1);
    gmoSummariesTake(pair);
    std::memcpy(gPosted, pair, sizeof pair);
    gPostedKept = true;
    gmoStatFinalStep(13);
    mssRefreshZoneMaps();
}

// Null before the first post and after a clear.
const u8* mssPostedSummaryPair() { return gPostedKept ? gPosted : nullptr; }
void mssClearPostedSummaryPair() { gPostedKept = false; }

void mssInitQuery(StatQueryKey* out, u32 kind, u32 team, u32 player, u32 index) {
    if (!out) return;
    // The key is built in a zeroed local and copied whole, so nothing of the caller's old contents
    // remains, even in fields the engine does not set.
    StatQueryKey k{};
    gmoStatQueryInit(&k, kind, team, player, index);
    std::memcpy(out, &k, sizeof k);
}

f32 mssQueryValue(const StatQueryKey* key, u32 column, u32 row) { return gmoStatQueryValue(key, column, row); }
s32 mssQueryValueB(const StatQueryKey* key, u32 column, u32 row) { return gmoStatQueryValueB(key, column, row); }
f32 mssQueryTotal(const StatQueryKey* key) { return mssQueryValue(key, 0, 0); }
// The player of the last player query; team queries do not change it.
u8 mssGetCurrentPlayerKey() { return gFilter.player; }
// The accumulated zone values are the influence maps.
void mssGetZoneValues(s32 out[48], u32 side) { mssGetZoneInfluence(out, side); }

namespace {
bool onSide(u32 i, u32 side) {
    const u8 a = gmoEvActor(i);
    // 255 means no actor and must be tested first: its bit 5 is set, so it would otherwise count
    // for side 1.
    return a != 255 && u32(a >> 5 & 1) == side;
}
// The side's events of the minute range that the test and the caller's filter accept.
template <typename Test>
s32 countFiltered(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter, Test test) {
    // Without a filter nothing is counted. The caller's filter runs last, so it sees only events
    // of the right side that have passed the test.
    if (!filter) return 0;
    s32 n = 0;
    for (u32 i = fromIndex(fromMinute), to = toIndex(toMinute); i != kNone && i < to; i = gmoEvNext(i))
        if (onSide(i, team) && test(i) && filter(i)) ++n;
    return n;
}
}  // namespace

s32 mssCountFilteredA(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter) {
    return countFiltered(fromMinute, toMinute, team, filter, [](u32 i) { return gmoEvKind(i) == 15; });
}

s32 mssCountFilteredB(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter) {
    return countFiltered(fromMinute, toMinute, team, filter, [](u32 i) {
        const u8* d = gmoEvData(i);
        // Only bits 4-6 are compared, and they must hold exactly 1 or 2: 0x10 and 0x20 pass, 0x30
        // does not.
        const u8 bits = d ? d[5] & 0x70 : 0;
        return gmoEvKind(i) == 11 && (bits == 0x10 || bits == 0x20);
    });
}

int mssCollectSidePairs(StatSidePairs* out, u32 count, u32 side) {
    if (!out) return 0;
    // Set before the list is fetched, so a failure leaves an empty result, not an old one.
    out->count = 0;
    SubstitutionList list;
    if (!mssGetSubstitutions(&list, count, side)) return 0;
    // Stops at 11 pairs even if the list is longer, and the count follows each stored pair. No
    // pairs at all is reported as 0, like a failure.
    for (s32 k = 0; k < list.count && k < 11; ++k) {
        out->pairs[k][0] = list.outgoing[k];
        out->pairs[k][1] = list.incoming[k];
        out->count = u8(k + 1);
    }
    return out->count ? 1 : 0;
}

// The pass a goal came from: the nearest earlier event of the player its
// record names, back to the last stoppage.
u32 mssFindAssist(u32 event) {
    const u8* g = event != kNone && event < gmoEvEnd() ? gmoEvData(event) : nullptr;
    // Byte 5 of a goal's record names the other player by key; 255 means nobody, so there is
    // nothing to search for.
    if (!g || g[0] != GMO_EV_GOAL || g[5] == 255) return kNone;
    for (u32 i = event; i > gmoEvBegin();) {
        // Steps back before testing, so the goal itself is never its own answer.
        i = gmoEvPrev(i);
        // Checked before the actor, so a stoppage event of the named player ends the search and is
        // not returned.
        if (i == kNone || gmoEvKindClassB(gmoEvKind(i))) return kNone;
        if (gmoEvActor(i) == g[5]) return i;
    }
    return kNone;
}

u8 mssGetAuxByte() { return gAuxByte; }
void mssSetAuxByte(u8 b) { gAuxByte = b; }
