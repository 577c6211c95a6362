// Whole-program runs that several tests watch: a run is named, made by the
// first test that asks for it and read by every other test that asks for the
// same name, also from other test programs of the same ctest invocation
// (they meet in one folder per ctest process; a lock file per run makes the
// others wait while one test makes it). Run alone, a test program shares its
// runs among its own tests only. Each run has its folder with the log
// (run.log), the program's output (out.txt) and what its options write
// there; "{dir}" in an option stands for that folder.
#pragma once

#include "support/child_process.h"
#include "support/roads.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sharedrun {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Spec {
    std::string pad;                     // the pad script
    int frames = 0;                      // --frames
    std::vector<std::string> options;    // more options; "{dir}" is the run's folder
    bool draw = false;                   // drawn also without --shots (else --no-draw)
};

struct Run {
    fs::path dir;
    int status = -1;   // the program's exit status; -1 when it did not end by itself
    // The log with the run's folder (the card's and host0's paths) written "{dir}", so that two runs compare.
    std::string log() const {
        std::string text = slurp(dir / "run.log");
        const std::string d = dir.string();
        for (size_t at = text.find(d); at != std::string::npos; at = text.find(d, at + 5)) text.replace(at, d.size(), "{dir}");
        return text;
    }
    std::string file(const std::string& name) const { return slurp(dir / name); }
    fs::path card() const { return dir / "card"; }
};

namespace detail {

// A process's start time in clock ticks since boot (field 22 of its stat); 0 when it is gone.
inline unsigned long long startTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::string rest = stat.substr(close + 2);
    unsigned long long v = 0;
    size_t at = 0;
    for (int field = 3; field <= 22; ++field) {
        const size_t sp = rest.find(' ', at);
        if (field == 22) v = std::strtoull(rest.c_str() + at, nullptr, 10);
        if (sp == std::string::npos) break;
        at = sp + 1;
    }
    return v;
}

inline std::string commOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string c;
    std::getline(in, c);
    return c;
}

// Folders of invocations whose process is gone are removed (unless QAL_KEEP_RUNS is set).
inline void removeStale(const fs::path& base) {
    if (std::getenv("QAL_KEEP_RUNS")) return;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(base, ec)) {
        long pid = 0;
        unsigned long long start = 0;
        if (std::sscanf(e.path().filename().c_str(), "%ld-%llu", &pid, &start) != 2) continue;
        if (startTime(pid) != start) fs::remove_all(e.path(), ec);
    }
}

// The invocation's folder: the ctest process's when ctest started this program, else this process's own.
inline const fs::path& session() {
    static const fs::path dir = [] {
        const fs::path base = fs::temp_directory_path() / "qal-shared-runs";
        fs::create_directories(base);
        removeStale(base);
        long owner = long(::getppid());
        if (commOf(owner).rfind("ctest", 0) != 0) owner = long(::getpid());
        const fs::path d = base / (std::to_string(owner) + "-" + std::to_string(startTime(owner)));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::string expand(std::string s, const fs::path& dir) {
    for (size_t at = s.find("{dir}"); at != std::string::npos; at = s.find("{dir}", at))
        s.replace(at, 5, dir.string());
    return s;
}

// The command of a run, also the record that two tests asked for the same run.
inline std::vector<std::string> command(const Spec& spec, const fs::path& dir) {
    const fs::path bin = QAL_BINARY_DIR;
    std::vector<std::string> argv = {(bin / "qal2010_psp").string(), "--disc", (bin / "disc").string(), "--ms",
                                     (dir / "card").string(), "--pad-script", (dir / "run.pad").string(),
                                     "--frames", std::to_string(spec.frames), "--log", (dir / "run.log").string()};
    for (const std::string& o : spec.options) argv.push_back(expand(o, dir));
    if (!spec.draw) drawOnlyIfSeen(argv);
    return argv;
}

inline std::string quoted(const std::vector<std::string>& argv) {
    std::string cmd;
    for (const std::string& a : argv) {
        std::string q = "'";
        for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += (cmd.empty() ? "" : " ") + q + "'";
    }
    return cmd;
}

}  // namespace detail

// The run's folder holds "done" with the exit status once the run is made; a
// test asking for a run another test is making waits on the run's lock. A
// test killed while making it leaves no "done", so the next one makes it anew.
// A name asked for with another spec than it was made with answers status -2.
inline Run get(const std::string& name, const Spec& spec) {
    Run r;
    r.dir = detail::session() / name;
    const int fd = ::open((detail::session() / (name + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) return r;
    ::flock(fd, LOCK_EX);
    const std::string cmd = detail::quoted(detail::command(spec, r.dir));
    const std::string record = cmd + "\n" + spec.pad;
    if (fs::exists(r.dir / "done")) {
        r.status = slurp(r.dir / "command") == record ? std::atoi(slurp(r.dir / "done").c_str()) : -2;
    } else {
        std::error_code ec;
        fs::remove_all(r.dir, ec);
        fs::create_directories(r.dir);
        std::ofstream(r.dir / "run.pad") << spec.pad;
        std::ofstream(r.dir / "command") << record;
        const int st = std::system((cmd + " >" + (r.dir / "out.txt").string() + " 2>&1").c_str());
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ofstream(r.dir / "done") << r.status;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return r;
}

// The friendly road's run ends once the match is over and the set-up menu is back.
inline std::vector<std::string> friendlyEnd() {
    return {"--until", "game: full time: ", "--until", "select: set-up menu"};
}

// The friendly road from an empty card to its end, its sound written to
// run.wav: runs 1 and 2 are the same run made twice, for the tests that
// compare them; run 2 is drawn, run 1 not, so that they also show that
// drawing changes nothing but the picture.
inline Run friendly(int n) {
    std::vector<std::string> options = friendlyEnd();
    options.insert(options.end(), {"--wav", "{dir}/run.wav"});
    Spec spec{roads::script("friendly"), 9000, options};
    spec.draw = n == 2;
    return get("friendly-" + std::to_string(n), spec);
}

}  // namespace sharedrun
