// Twenty whole matches between the sample clubs, nobody at the pads, at the
// longest match length and with drawing off: the mean per match of each kind
// of the event log beside the range real top-flight football shows, each
// marked in or out. Exits 0 either way; a match that never ends fails it.
#include "../tests/match/match_rig.h"

#include "overlays/game/game.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kMatches = 20;
constexpr u32 kLongest = 3;              // the match length setting
constexpr u32 kFrameLimit = 200000;     // far beyond a whole match with extra time

struct Kind {
    const char* name;
    double lo, hi;
    double sum;
};

}  // namespace

int main(int argc, char** argv) {
    // --log FILE: the twenty matches' log, for reading how the numbers come about
    if (argc == 3 && std::strcmp(argv[1], "--log") == 0 && !logOpen(argv[2])) {
        std::fprintf(stderr, "bench_match_football: cannot write %s\n", argv[2]);
        return 1;
    }
    Kind kinds[] = {
        {"goals", 2.0, 3.5, 0},        {"shots", 18, 32, 0},          {"on target", 6, 12, 0},
        {"corners", 7, 13, 0},         {"throw-ins", 30, 55, 0},      {"goal kicks", 12, 24, 0},
        {"fouls", 15, 30, 0},          {"offsides", 2, 6, 0},         {"yellow cards", 2, 6, 0},
        {"red cards", 0, 0.3, 0},      {"home wins %", 35, 55, 0},
    };
    u32 homeWins = 0;
    for (u32 m = 0; m < kMatches; ++m) {
        matchrig::boot();
        logf("bench: match %u", m);
        if (!matchrig::prepare(100 + m)) {
            std::fprintf(stderr, "bench_match_football: match %u could not be set up\n", m);
            return 1;
        }
        gmoSetMatchLength(kLongest);
        matchrig::play(kFrameLimit);
        if (!gwbGet()->run.matchOver) {
            std::fprintf(stderr, "bench_match_football: match %u did not end within %u frames\n", m, kFrameLimit);
            return 1;
        }
        GmoEngine* e = gmoEngine("bench");
        u32 onTarget = 0, yellow = 0, red = 0;
        for (u32 i = 0; e && i < e->eventCount; ++i) {
            const GmoEvent& ev = e->events[i];
            if (ev.kind == GMO_EV_SHOT && (ev.data[3] & 3) == 1) onTarget++;
            if (ev.kind == GMO_EV_CARD && (ev.data[3] & 1)) yellow++;
            if (ev.kind == GMO_EV_CARD && (ev.data[3] & 4)) red++;
        }
        const u32 counts[] = {
            gmoEvCountKind(GMO_EV_GOAL) + gmoEvCountKind(GMO_EV_GOAL_AGAINST),
            gmoEvCountKind(GMO_EV_SHOT),
            onTarget,
            gmoEvCountKind(GMO_EV_CORNER),
            gmoEvCountKind(GMO_EV_THROW_IN),
            gmoEvCountKind(GMO_EV_GOAL_KICK),
            gmoEvCountKind(GMO_EV_FOUL) + gmoEvCountKind(GMO_EV_CARD),
            gmoEvCountKind(GMO_EV_OFFSIDE),
            yellow,
            red,
        };
        for (u32 k = 0; k < std::size(counts); ++k) kinds[k].sum += counts[k];
        if (gmoGoals(0) > gmoGoals(1)) ++homeWins;
        matchrig::halt();
    }
    kinds[10].sum = 100.0 * homeWins;
    std::printf("%u matches, match length %u, no pad\n", kMatches, kLongest);
    std::printf("%-14s %8s   %s\n", "kind", "mean", "real range");
    u32 in = 0;
    for (const Kind& k : kinds) {
        const double mean = k.sum / kMatches;
        const bool ok = mean >= k.lo && mean <= k.hi;
        in += ok;
        std::printf("%-14s %8.2f   %5.1f - %-5.1f %s\n", k.name, mean, k.lo, k.hi, ok ? "in" : "OUT");
    }
    std::printf("%u of %zu kinds in range\n", in, std::size(kinds));
    logClose();
    return 0;
}
