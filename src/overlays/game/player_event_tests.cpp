// The player-event tests: how many of the engine's events in a stretch of its
// log belong to one player's match and pass a filter. Each test names the
// events it counts; a filter sees each one as a 32-byte filter record:
//   0 x and 8 z, the event's place with x toward the goal the acting team
//   attacks then; 12 w, how far play moved from there to the next place
//   logged; 16 the outcome bits; 20 the kind; 28 1 for a header.
#include "overlays/game/break_answers.h"
#include "overlays/game/game.h"

#include <cmath>
#include <cstring>

namespace {

// Who an event belongs to for a test.
enum Whose : u8 { OWN, AGAINST, ASSIST };

struct Test {
    u8 kind, alsoKind;   // the kinds counted (0 none)
    Whose whose;
    u8 outcomeMask, outcome;   // record byte 5 & mask == outcome
};

// A-Q: passes; goals against his side; its opponents' shots on target;
// challenges won (twice); passes that reached a team-mate; shots; assists;
// shots (again, for the box); shots on target; passes that reached a
// team-mate; fouls; bookings; passes lost; long passes; goals; passes.
constexpr Test kTests[17] = {
    {GMO_EV_PASS, 0, OWN, 0, 0},
    {GMO_EV_GOAL, GMO_EV_GOAL_AGAINST, AGAINST, 0, 0},
    {GMO_EV_SHOT, 0, AGAINST, 3, 1},
    {GMO_EV_CHALLENGE, 0, OWN, 0, 0},
    {GMO_EV_CHALLENGE, 0, OWN, 0, 0},
    {GMO_EV_PASS, 0, OWN, 3, 1},
    {GMO_EV_SHOT, 0, OWN, 0, 0},
    {GMO_EV_GOAL, 0, ASSIST, 0, 0},
    {GMO_EV_SHOT, 0, OWN, 0, 0},
    {GMO_EV_SHOT, 0, OWN, 3, 1},
    {GMO_EV_PASS, 0, OWN, 3, 1},
    {GMO_EV_FOUL, GMO_EV_CARD, OWN, 0, 0},
    {GMO_EV_CARD, 0, OWN, 1, 1},
    {GMO_EV_PASS, 0, OWN, 3, 2},
    {GMO_EV_PASS, 0, OWN, 0x70, 0x20},
    {GMO_EV_GOAL, 0, OWN, 0, 0},
    {GMO_EV_PASS, 0, OWN, 0, 0},
};

// Kinds logged with a place (record bytes 2-3).
bool placed(u8 kind) {
    switch (kind) {
    case GMO_EV_GOAL: case GMO_EV_GOAL_AGAINST: case GMO_EV_FOUL: case GMO_EV_CARD: case GMO_EV_SHOT:
    case GMO_EV_PASS: case GMO_EV_CHALLENGE: case GMO_EV_THROW_IN: case GMO_EV_GOAL_KICK: case GMO_EV_CORNER:
        return true;
    default: return false;
    }
}

void placeOf(const GmoEvent& ev, f32* x, f32* z) {
    const u32 cell = rdU16(ev.data);
    *x = -13465.0f + (f32(cell % 312) + 0.5f) * 86.591637f;
    *z = -8729.0f + (f32(cell / 312) + 0.5f) * 83.531097f;
}

bool belongs(const Test& t, const GmoEvent& ev, u8 key) {
    if (ev.kind != t.kind && (!t.alsoKind || ev.kind != t.alsoKind)) return false;
    if ((ev.data[3] & t.outcomeMask) != t.outcome) return false;
    switch (t.whose) {
    case OWN: return ev.actor == key;
    case AGAINST: {   // an own goal is logged for the defender who scored it
        const bool other = ev.actor != 255 && (ev.actor >> 5) != (key >> 5);
        return ev.kind == GMO_EV_GOAL_AGAINST ? ev.actor != 255 && !other : other;
    }
    case ASSIST: return ev.data[3] == key;
    }
    return false;
}

}  // namespace

int gmoPlayerEvTest(u32 which, s32 from, s32 to, u8 key, GmoEvFilter filter) {
    const GmoEngine* e = gmoEngine("gmoPlayerEvTest");
    if (!e || which >= 17 || from < 0 || to <= from) return 0;
    const Test& t = kTests[which];
    const u32 end = std::min<u32>(u32(to), e->eventCount);
    // the period in which the stretch begins, from its last time stamp
    u32 period = 0;
    for (u32 i = std::min<u32>(u32(from), e->eventCount); i > 0; --i)
        if (e->events[i - 1].kind == GMO_EV_TIME) {
            period = gmoPeriodOfTime(e->events[i - 1].actor);
            break;
        }
    int n = 0;
    for (u32 i = u32(from); i < end; ++i) {
        const GmoEvent& ev = e->events[i];
        if (ev.kind == GMO_EV_TIME) period = gmoPeriodOfTime(ev.actor);
        if (!belongs(t, ev, key)) continue;
        if (!filter) {
            ++n;
            continue;
        }
        f32 x = 0, z = 0, w = 0;
        if (placed(ev.kind)) placeOf(ev, &x, &z);
        for (u32 j = i + 1; j < e->eventCount; ++j)
            if (placed(e->events[j].kind)) {
                f32 nx, nz;
                placeOf(e->events[j], &nx, &nz);
                w = std::hypot(nx - x, nz - z);
                break;
            }
        // the actor's team attacks +x from the side of actors 1-11, which it
        // holds in the periods its ends are not swapped
        const u32 team = ev.actor == 255 ? 0 : u32(ev.actor >> 5) & 1;
        if (((team ^ period) & 1) != 0) x = -x, z = -z;
        u8 r[32] = {};
        std::memcpy(r + 0, &x, 4);
        std::memcpy(r + 8, &z, 4);
        std::memcpy(r + 12, &w, 4);
        wrU32(r + 16, ev.kind == GMO_EV_GOAL ? 0 : ev.data[3] & 3u);
        r[20] = ev.kind;
        wrU32(r + 28, ev.kind == GMO_EV_SHOT && ev.data[2] == 2 ? 1 : 0);
        if (filter(r)) ++n;
    }
    return n;
}
