// The line each benchmark ends with: its figure beside its goal, as scripts/bench-table reads it.
//   bench-goal: NAME: FIGURE UNIT (goal OP GOAL): met
// A benchmark reports its figure at the end of each run; the last run's (the longest) is printed when the program ends.
#pragma once

#include <sched.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchgoal {

struct Goal {
    std::string name, unit, op;   // op ">=" or "<=", or empty where the benchmark has no goal
    double goal = 0;
    double figure = 0;
};

struct Lines {
    std::vector<Goal> goals;
    ~Lines() {
        for (const Goal& g : goals) {
            const double f = g.figure;
            if (g.op.empty()) {
                std::printf("bench-goal: %s: %.3g %s (no goal)\n", g.name.c_str(), f, g.unit.c_str());
                continue;
            }
            const bool met = g.op == ">=" ? f >= g.goal : f <= g.goal;
            std::printf("bench-goal: %s: %.3g %s (goal %s %g): %s\n", g.name.c_str(), f, g.unit.c_str(), g.op.c_str(), g.goal,
                        met ? "met" : "missed");
        }
        std::fflush(stdout);
    }
};

inline Lines& lines() {
    static Lines l;
    return l;
}

// One figure of `name`; op ">=" when more is better, "<=" when less is, "" for a figure without a goal.
inline void report(const std::string& name, double figure, const std::string& unit, const std::string& op = "", double goal = 0) {
    for (Goal& g : lines().goals)
        if (g.name == name) {
            g.figure = figure;
            return;
        }
    lines().goals.push_back({name, unit, op, goal, figure});
}

// Keeps this thread, and the threads it starts afterwards, on the processor it runs on: the console has one,
// and a figure "on one core" then holds no host thread's wake-up on another. The processor, or -1.
inline int pinToOneCore() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

// Wall time from its making: what a benchmark's loop took per iteration.
struct Timer {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
    double perIteration(int64_t iterations) const { return iterations > 0 ? seconds() / double(iterations) : 0.0; }
};

}  // namespace benchgoal
