// Eight qal-adhoc instances under qal-netbroker: the members meet, a file goes
// out by bulk and by PTP, then they idle in the game group up to 20 virtual
// seconds. Goal: 20 virtual seconds per wall second. Fails with a message when
// an instance does not finish within two wall minutes.
#include "goal_line.h"
#include "../tests/support/child_process.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The broker and every member are told this same count.
constexpr int kInstances = 8;
// Passed to the instances as a whole number, so a fraction here would be cut off there but still
// count in the rate.
constexpr double kVirtualSeconds = 20;

// Runs one group; the wall seconds, or a negative value with `why` set.
double runGroup(const fs::path& dir, std::string& why) {
    std::string bin = QAL_BINARY_DIR;
    std::string sock = (dir / "broker.sock").string();
    std::vector<char> data(25720);
    // 131 is odd, so each run of 256 bytes holds every byte value once: 7, 138, 13 and so on.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 131 + 7);
    std::ofstream(dir / "file.bin", std::ios::binary).write(data.data(), std::streamsize(data.size()));
    // The clock starts before the broker does, so process start-up is part of the measured time.
    auto t0 = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    pid_t broker = spawnLogged({bin + "/qal-netbroker", "--socket", sock, "--instances", std::to_string(kInstances),
                                "--log", (dir / "broker.log").string()},
                               (dir / "broker.out").string());
    // The members need the socket to connect to. The wait ends after about 5 seconds (250 * 20
    // ms), and they are then started either way.
    for (int i = 0; i < 250 && !fs::exists(sock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string idle = std::to_string(int(kVirtualSeconds));
    // Instance 1 hosts and sends the file; the others join, each with an output path of its own.
    for (int k = 1; k <= kInstances; ++k) {
        std::vector<std::string> a = {bin + "/qal-adhoc", k == 1 ? "host" : "join", "--adhoc", std::to_string(k),
                                      "--members", std::to_string(kInstances), "--broker", sock, "--time-limit", "19",
                                      "--idle-until", idle};
        if (k == 1) a.insert(a.end(), {"--file", (dir / "file.bin").string()});
        else a.insert(a.end(), {"--out", (dir / ("m" + std::to_string(k))).string()});
        pids.push_back(spawnLogged(a, (dir / ("out" + std::to_string(k) + ".txt")).string()));
    }
    auto end = t0 + std::chrono::minutes(2);
    size_t left = pids.size();
    // -1 marks an instance that is still running. It cannot clash with a result, as exit statuses
    // are 0 to 255 and death by a signal is stored as 128.
    std::vector<int> codes(pids.size(), -1);
    while (left && std::chrono::steady_clock::now() < end) {
        for (size_t i = 0; i < pids.size(); ++i) {
            int st;
            if (codes[i] == -1 && ::waitpid(pids[i], &st, WNOHANG) == pids[i]) {
                codes[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
                --left;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Taken before the clean-up below, so killing and reaping stay out of the figure.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Stragglers are killed and reaped, but their code stays -1, which is how the loop below tells
    // a timeout from a failure.
    for (size_t i = 0; i < pids.size(); ++i)
        if (codes[i] == -1) ::kill(pids[i], SIGKILL), ::waitpid(pids[i], nullptr, 0);
    ::kill(broker, SIGKILL);
    ::waitpid(broker, nullptr, 0);
    // The first bad instance is the one reported, counted from 1: codes[2] == 1 reads "instance 3
    // failed with 1".
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] != 0) {
            why = "instance " + std::to_string(i + 1) +
                  (codes[i] == -1 ? " did not finish within two minutes" : " failed with " + std::to_string(codes[i]));
            return -1;
        }
    return wall;
}

void BM_EightInstancesUnderTheBroker(benchmark::State& state) {
    double wall = 0;
    for (auto _ : state) {
        char tmpl[] = "/tmp/qal-bench-broker-XXXXXX";
        // A fresh directory for each run, so the wait for the socket cannot be ended by one left
        // from before.
        fs::path dir = ::mkdtemp(tmpl);
        std::string why;
        wall = runGroup(dir, why);
        std::error_code ec;
        // The logs go too, even after a failure; what remains is the message in why.
        fs::remove_all(dir, ec);
        if (wall < 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(wall);
    }
    // A wall time of 0.8 s gives 20 / 0.8 = 25, so the goal of 20 means finishing within one
    // second.
    state.counters["virtual s per wall s"] = kVirtualSeconds / wall;
    state.counters["goal"] = 20;
    benchgoal::report("eight instances under the broker", kVirtualSeconds / wall, "virtual s per wall s", ">=", 20);
}
// The work is done in child processes, so the time is the wall time handed over by
// SetIterationTime.
BENCHMARK(BM_EightInstancesUnderTheBroker)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
