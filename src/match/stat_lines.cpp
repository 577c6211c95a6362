// Appearances, line values and player changes: when a player came on and left,
// the change windows, the line he held at a moment and for most of the match.
#include "match/match_stats.h"

#include "football/position_ratings.h"
#include "match/squad_management.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kNone = kMssNone;

// A key holds the side in bit 5 and the player in bits 0-4, so 37 is player 5 of side 1; 255 is
// nobody.
bool hasSlot(u8 key) { return key != 255 && gmoPlayerSlot(key >> 5 & 1, key & 31) != 255; }

// Sets the shared filter before the search, because the statistic predicates read the player,
// period and last actor from it; whatever the filter held before is lost.
u32 firstOfPlayer(u8 key, u32 stat) {
    StatFilterState* f = mssFilter();
    f->player = key;
    f->period = 0;
    f->lastActor = 255;
    return gmoEvFindNth(gmoEvBegin(), gmoEvEnd(), mssPlayerStatFn(stat), 1);
}

// The next team statistic 32 event of the side in [from, to).
u32 nextLineEvent(u32 from, u32 to, u32 side) {
    if (from == kNone) return kNone;
    StatFilterState* f = mssFilter();
    f->team = u8(side);
    f->period = 0;
    f->lastActor = 255;
    return gmoEvFindNth(from, to, mssTeamStatFn(32), 1);
}

// The walk shared by the stint count and the stint start: the count, or the
// start of the n-th stint when n is not 0.
u32 stintWalk(u32 from, u32 to, u8 key, u32 value, u32 n, bool wantStart) {
    if (!hasSlot(key)) return wantStart ? kNone : 0;
    // The walk is cut to his time on the pitch and then hops from one line event to the next. A
    // line event that repeats the value opens a new stint: stops reading 1, 1, 2 give two stints
    // of value 1.
    to = std::min(to, mssPlayerOffEvent(key));
    const u32 on = mssPlayerOnEvent(key);
    const u32 start = from == kNone ? on : std::max(from, on);
    if (start >= to) return wantStart ? kNone : 0;
    const u32 side = key >> 5 & 1;
    u32 count = 0;
    for (u32 i = start; i != kNone && i < to;) {
        if (mssPlayerLineAt(i, key) == value) {
            ++count;
            if (wantStart && count == n) return i;
        }
        i = nextLineEvent(gmoEvNext(i), to, side);
    }
    return wantStart ? kNone : count;
}

u32 minuteOf(u32 e) { return mssTimeByteOf(e) & 127u; }

}  // namespace

// A starter has no coming-on event, so the start of the log stands for it.
u32 mssPlayerOnEvent(u8 key) {
    if (!hasSlot(key)) return kNone;
    const u32 e = firstOfPlayer(key, 33);
    return e == kNone ? gmoEvBegin() : e;
}

// A player who stays on gets the end of the log, so callers can use the result as an exclusive
// limit.
u32 mssPlayerOffEvent(u8 key) {
    if (!hasSlot(key)) return kNone;
    const u32 e = firstOfPlayer(key, 34);
    return e == kNone ? gmoEvEnd() : e;
}

u8 mssGetPlayerOnMinute(u8 key) { return hasSlot(key) ? mssTimeByteOf(mssPlayerOnEvent(key)) : 255; }
u8 mssGetPlayerOffMinute(u8 key) {
    if (!hasSlot(key)) return 255;
    const u32 off = mssPlayerOffEvent(key);
    // the end of the log has the time of the last time stamp
    return mssTimeByteOf(off < gmoEvEnd() ? off : gmoEvLast());
}

// Finds the n-th event of kind 34, counted from 1, and gathers the side's kind 29 changes up to
// the next time stamp. Departures without a replacement are left out; when there is no n-th event,
// out stays as it was.
int mssGetSubstitutions(SubstitutionList* out, u32 n, u32 side) {
    if (!out || n == 0) return 0;
    u32 i = gmoEvBegin();
    for (u32 k = 0; k < n; ++k) {
        i = gmoEvFindForwardKind(k == 0 ? i : i + 1, 34);
        if (i == kNone) return 0;
    }
    u32 end = gmoEvFindForwardKind(i, 1);
    if (end == kNone) end = gmoEvEnd();
    std::memset(out, 0, sizeof *out);
    for (u32 e = i; e < end; ++e) {
        const u8* d = gmoEvData(e);
        if (!d || d[0] != 29 || (d[1] >> 5 & 1) != side || d[2] == 255 || out->count >= 11) continue;
        out->incoming[out->count] = u8(d[2] & 31);
        out->outgoing[out->count] = u8(d[1] & 31);
        out->count++;
    }
    return out->count != 0 ? 1 : 0;
}

// Later line-ups overwrite earlier ones, so the last one before limit gives place 0; with none,
// the answer is player 0 of the side.
u8 mssLineupFirstPlayer(u32 limit, u32 side) {
    u8 key = u8(side << 5);
    for (u32 e = gmoEvBegin(), end = std::min(limit, gmoEvEnd()); e < end; ++e) {
        const u8* d = gmoEvData(e);
        if (d && d[0] == 30 && d[1] == side) key = u8(side << 5 | (d[4] & 31));
    }
    return key;
}

// A line-up has eleven places: none past place 10.
u32 mssLineValueAt(u32 limit, u8 key, u32 place) {
    if (!hasSlot(key) || place > 10) return 4;
    const u32 e = mssFindLastTeamStatIn(gmoEvBegin(), limit, key >> 5 & 1, 32);
    const u8* d = e != kNone ? gmoEvData(e) : nullptr;
    if (!d) return 4;
    // Kind 31 packs two bits per place, so place 3 sits in bits 6-7; kind 30 has a byte per place,
    // with the player in bits 0-4 and the line in bits 5-6.
    if (d[0] == 31) return rdU32(d + 4) >> (2 * place) & 3u;
    if (d[0] == 30) return d[4 + place] >> 5 & 3u;
    return 4;
}

u32 mssLineupPlaceAt(u32 limit, u8 key) {
    if (!hasSlot(key)) return 255;
    const u32 e = gmoLineupEventAt(limit, key >> 5 & 1);
    const u8* d = e != kNone ? gmoEvData(e) : nullptr;
    if (!d) return 255;
    for (u32 p = 0; p < 11; ++p)
        if ((d[4 + p] & 31) == (key & 31)) return p;
    return 255;
}

u32 mssPlayerLineAt(u32 limit, u8 key) {
    if (!hasSlot(key)) return 4;
    if (mssPlayerOffEvent(key) < limit) return 4;
    const u32 p = mssLineupPlaceAt(limit, key);
    return p == 255 ? 4 : mssLineValueAt(limit, key, p);
}

u32 mssLineStintCount(u32 from, u32 to, u8 key, u32 value) { return stintWalk(from, to, key, value, 0, false); }
u32 mssLineStintStart(u32 from, u32 to, u8 key, u32 value, u32 n) { return stintWalk(from, to, key, value, n, true); }

u32 mssLineStintEnd(u32 a, u8 key) {
    const u32 side = key >> 5 & 1;
    if (a == kNone || nextLineEvent(a, gmoEvNext(a) == kNone ? gmoEvEnd() : gmoEvNext(a), side) != a) return kNone;
    const u32 r = nextLineEvent(gmoEvNext(a), gmoEvEnd(), side);
    return std::min(r, mssPlayerOffEvent(key));
}

// Adds up the minutes for line values 0-3 and takes the largest, the lower value on a tie: 60
// minutes on 1 and 30 on 2 give 1. A value with stints but no minutes stands until one with
// minutes is found; 4 means no line is known.
u32 mssPlayerMainLine(u8 key) {
    if (key == 255) return 0;
    u32 best = 4, bestMinutes = 0;
    for (u32 v = 0; v < 4; ++v) {
        const u32 n = mssLineStintCount(gmoEvBegin(), gmoEvEnd(), key, v);
        u32 minutes = 0;
        for (u32 j = 1; j <= n; ++j) {
            const u32 a = mssLineStintStart(gmoEvBegin(), gmoEvEnd(), key, v, j);
            const u32 b = mssLineStintEnd(a, key);
            // The start of the log counts as minute 0, and a stint still open at its end runs to
            // the current match time.
            const u32 ta = a == kNone || a == gmoEvBegin() ? 0 : minuteOf(a);
            const u32 tb = b == kNone || b >= gmoEvEnd() ? gmoMatchTimeCode() & 127u : minuteOf(b);
            minutes += tb - ta;
        }
        if (minutes > bestMinutes) {
            best = v;
            bestMinutes = minutes;
        } else if (best == 4 && n > 0) {
            best = v;
        }
    }
    if (best == 4 && hasSlot(key)) {
        // Without a stint, the event that brought him on tells his line in bits 5-6 of its
        // incoming byte.
        u32 e = mssPlayerOnEvent(key);
        if (e == kNone) e = gmoEvBegin();
        const u8* d = gmoEvData(e);
        if (d && d[0] == 29) best = d[2] >> 5 & 3u;
    }
    return best;
}

u32 pabAptitudeForPosition(const u8* block, u8 positionCode) {
    return u32(pabAptitudeLevel(block, pabPositionCategory(positionCode)));
}
