// Whole-program runs of several consoles on one broker, shared by the
// wireless match and party tests: the scripts that take each console to its
// set-up, the run with its hang guard, and readers for the logs.
#pragma once

#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace netrun {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Down to the menu's Wireless match row; the host takes the entry's
// first choice, the guest the second.
inline std::string menuToEntry(bool host) {
    std::string s = "446 start\n";   // START at the title
    for (int f = 490; f <= 580; f += 10) s += std::to_string(f) + " down\n";
    s += "600 cross\n";
    s += host ? "620 up\n630 cross\n" : "620 cross\n";
    return s;
}

// Two or more consoles on one broker: instance 1 (HOST1, host.log) and its
// guests (GUEST2 with join.log, GUESTk with joink.log from the third on).
// A run ends by its frame count; a console or broker still there at the hang
// guard (far beyond any run, also under the sanitizers) is killed, named in
// `hung`, and fails the run.
struct Pair {
    fs::path dir;
    pid_t broker = 0;
    std::vector<pid_t> kids;
    std::chrono::seconds hangGuard{1200};
    std::string hung;
    std::vector<std::string> consoleArgs;   // more options for every console
    Pair() {
        char tmpl[] = "/tmp/qal-adhoc-setup-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~Pair() {
        for (pid_t p : kids)
            if (p > 0) ::kill(p, SIGKILL), ::waitpid(p, nullptr, 0);
        if (broker > 0) ::kill(broker, SIGKILL), ::waitpid(broker, nullptr, 0);
        // QAL_KEEP_RUNS keeps the consoles' logs and outputs for a look.
        if (std::getenv("QAL_KEEP_RUNS")) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string logName(int n) { return n == 1 ? "host.log" : n == 2 ? "join.log" : "join" + std::to_string(n) + ".log"; }
    bool run(const std::string& hostPad, const std::string& guestPad, int frames, const std::vector<std::string>& brokerArgs) {
        return run({hostPad, guestPad}, frames, brokerArgs);
    }
    bool run(const std::vector<std::string>& pads, int frames, const std::vector<std::string>& brokerArgs) {
        start(pads, frames, brokerArgs);
        return reapAll();
    }
    // A run that is over once console `name`'s log holds `text` (every
    // process is then stopped): true when it did, false when the run ended
    // or hung without it.
    bool runUntil(const std::vector<std::string>& pads, int frames, const std::vector<std::string>& brokerArgs,
                  const std::string& name, const std::string& text) {
        start(pads, frames, brokerArgs);
        size_t watched = 0;
        while (watched + 1 < kids.size() && logName(int(watched) + 1) != name) ++watched;
        const auto until = std::chrono::steady_clock::now() + hangGuard;
        bool seen = false;
        while (std::chrono::steady_clock::now() < until) {
            if ((seen = holdsLine(slurp(dir / name), text))) break;
            if (::waitpid(kids[watched], nullptr, WNOHANG) == kids[watched]) {
                kids[watched] = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        seen = seen || holdsLine(slurp(dir / name), text);
        if (!seen) hung = "no \"" + text + "\" in " + name + " ";
        for (pid_t& p : kids)
            if (p > 0) ::kill(p, SIGKILL), ::waitpid(p, nullptr, 0), p = 0;
        if (broker > 0) ::kill(broker, SIGKILL), ::waitpid(broker, nullptr, 0), broker = 0;
        return seen;
    }
    // The whole line, its end written too.
    static bool holdsLine(const std::string& log, const std::string& text) {
        const size_t at = log.find(text);
        return at != std::string::npos && log.find('\n', at) != std::string::npos;
    }
    void start(const std::vector<std::string>& pads, int frames, const std::vector<std::string>& brokerArgs) {
        const std::string bin = QAL_BINARY_DIR, sock = (dir / "b").string();
        std::vector<std::string> b = {bin + "/qal-netbroker", "--socket", sock, "--instances", std::to_string(pads.size())};
        b.insert(b.end(), brokerArgs.begin(), brokerArgs.end());
        broker = spawnLogged(b, (dir / "broker.out").string());
        for (int i = 0; i < 250 && !fs::exists(sock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (size_t i = 0; i < pads.size(); ++i) {
            const int n = int(i) + 1;
            const std::string pad = (dir / ("pad" + std::to_string(n) + ".txt")).string(), log = logName(n);
            std::ofstream(pad) << pads[i];
            std::vector<std::string> argv = {bin + "/qal2010_psp", "--disc", bin + "/disc", "--adhoc", std::to_string(n),
                                             "--broker", sock, "--nickname", (n == 1 ? "HOST" : "GUEST") + std::to_string(n),
                                             "--ms", (dir / std::string(1, char('A' + i))).string(), "--pad-script", pad,
                                             "--frames", std::to_string(frames), "--log", (dir / log).string()};
            argv.insert(argv.end(), consoleArgs.begin(), consoleArgs.end());
            drawOnlyIfSeen(argv);
            kids.push_back(spawnLogged(argv, (dir / (log + ".out")).string()));
        }
    }
    bool reapAll() {
        const auto until = std::chrono::steady_clock::now() + hangGuard;
        bool ok = true;
        auto reap = [&](pid_t& p, const std::string& name) {
            int st = 0;
            pid_t r = 0;
            while ((r = ::waitpid(p, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (r == 0) {
                ::kill(p, SIGKILL), ::waitpid(p, nullptr, 0);
                hung += name + " ";
            }
            ok = r == p && WIFEXITED(st) && WEXITSTATUS(st) == 0 && ok;
            p = 0;
        };
        for (size_t i = 0; i < kids.size(); ++i) reap(kids[i], logName(int(i) + 1));
        reap(broker, "broker");
        return ok;
    }
    std::string log(const char* name) { return slurp(dir / name); }
    std::string log(const std::string& name) { return slurp(dir / name); }
};

inline std::string lineOf(const std::string& text, const std::string& start) {
    const size_t at = text.find(start);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\n', at) - at);
}

// The sanitizers' build runs the consoles about ten times slower.
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

inline bool haveProgram() {
    const fs::path bin = QAL_BINARY_DIR;
    return fs::exists(bin / "qal2010_psp") && fs::exists(bin / "qal-netbroker") && fs::is_directory(bin / "disc");
}

// The host asks for the player locks on the environment screen and moves its
// own; the guest joins the room, then picks the third club of the second row
// and its other kit.
inline void setUpScripts(std::string* host, std::string* guest) {
    *host = menuToEntry(true), *guest = menuToEntry(false);
    for (int f = 900; f <= 1560; f += 60) *host += std::to_string(f) + " cross\n";
    *host += "1625 square\n1720 down\n1730 down\n";
    for (int f = 1640; f <= 2000; f += 60) *host += std::to_string(f) + " cross\n";
    *guest += "700 cross\n760 cross\n820 cross\n880 cross\n1300 right\n1310 right\n1320 down\n1400 cross\n1500 right\n";
    for (int f = 1600; f <= 2000; f += 60) *guest += std::to_string(f) + " cross\n";
}

// The ball each end logs every 30th state packet, by packet.
inline std::map<long, std::pair<double, double>> ballSamples(const std::string& log, const char* who) {
    std::map<long, std::pair<double, double>> out;
    const std::regex re(std::string("net: ") + who + " state (\\d+) ball (\\S+) (\\S+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out[std::stol((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3])};
    return out;
}

// Every line of a kind, with the sound frame cut off.
inline std::vector<std::string> linesOf(const std::string& text, const std::string& start) {
    std::vector<std::string> out;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        out.push_back(line.substr(0, line.find(" (sound frame")));
    }
    return out;
}

// The frame of a console's first line holding `text` that ends in its sound
// frame; -1 when there is none. A console's clock (and the broker's cuts) run
// at its frame rate, so a run can place a press or a cut after a line of an
// earlier run with the same pads.
inline int frameOfLine(const std::string& log, const std::string& text) {
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        const size_t sf = line.find("(sound frame ");
        if (sf != std::string::npos) return int(std::strtoull(line.c_str() + sf + 13, nullptr, 10) * 59.94 / 44100.0) + 1;
    }
    return -1;
}

// A party console's run ends once the party is over and the menu is open again.
inline std::vector<std::string> partyEnd() {
    return {"--until", "party: the party's match is over", "--until", "menu: sample menu open, 14 rows"};
}

// A console's script down to the Party row, `held` held as it is decided,
// then host or join.
inline std::string partyMenuScript(const std::string& held, bool host) {
    std::string s = "446 start\n";
    for (int f = 490; f <= 590; f += 10) s += std::to_string(f) + " down\n";   // row 11
    if (!held.empty()) s += "600-630 " + held + "\n";
    s += "610 cross\n";
    s += host ? "680 up\n690 cross\n" : "680 cross\n";
    return s;
}

// The consoles down to the Party row (shoulder buttons held as it is decided
// choose menu screen 6's variants), the host first; CROSS now and then
// through the set-up (the guests' part from `guestSetUp` on), and after the
// match (up to `lastCross`) through the points display or the lost-link
// dialog.
inline std::vector<std::string> partyScripts(const std::string& held, int consoles = 3, int lastCross = 6200,
                                             int guestSetUp = 1600) {
    std::string host = partyMenuScript(held, true), guest = partyMenuScript(held, false);
    for (int f = 900; f <= 2000; f += 60) host += std::to_string(f) + " cross\n";
    guest += "700 cross\n760 cross\n820 cross\n880 cross\n";
    for (int f = guestSetUp; f <= 2000; f += 60) guest += std::to_string(f) + " cross\n";
    for (int f = 3400; f <= lastCross; f += 60) {   // the points display and the question after it
        host += std::to_string(f) + " cross\n";
        guest += std::to_string(f) + " cross\n";
    }
    std::vector<std::string> pads(size_t(consoles), guest);
    pads[0] = host;
    return pads;
}

}  // namespace netrun
