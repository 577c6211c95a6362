// qal-netbroker: grants virtual time to up to eight instances in lock-step and
// carries all their traffic. What an instance sends in a step reaches its peer
// at the start of the next step, in the order of (sender, sequence), so runs
// under the broker repeat exactly. Datagrams may be dropped or corrupted by a
// seeded generator; streams always arrive whole. With --capture every frame
// an instance sends is kept, as it was sent, for fuzz seeds and study.
#include "console/netbroker_window.h"
#include "console/netbroker_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One --cut option. main compares seconds with the virtual clock after each step, and done keeps
// the cut from firing and being logged again.
struct Cut {
    int instance = 0;
    double seconds = 0;
    bool done = false;
};

struct Options {
    std::string socket, log, capture;
    int instances = 0;
    unsigned stepUs = 16683;  // a frame at 59.94 Hz
    double drop = 0, corrupt = 0;
    unsigned long long seed = 1;
    std::vector<Cut> cuts;
    // Both are real seconds on the steady clock, unlike stepUs and Cut::seconds, which count
    // virtual time.
    double connectWait = 30, stepWait = 20;
};

// The slot of one instance. fd is -1 before it connects and again after drop. done is reset by
// collect for each step, while cut stays set once main has set it. A cut instance keeps its
// socket, so it must go on sending step ends and still gets its grants.
struct Peer {
    int fd = -1;
    int instance = 0;
    std::string identity;
    bool done = false, cut = false;
    std::vector<netwire::Frame> outbox;
};

// Printed once, at the end. The counts overlap: a datagram that is dropped is also in datagrams,
// and perhaps in repeated.
struct Tally {
    unsigned long long datagrams = 0, dropped = 0, corrupted = 0, repeated = 0, streamFrames = 0, lostToCut = 0,
                       undeliverable = 0, badFrames = 0;
};

Options opt;
FILE* gLog = stderr;
Tally tally;
// Nine slots let the instance numbers 1 to 8 serve as indices without an offset.
Peer peers[9];  // by instance
unsigned long long rng = 1;
FILE* gCapture = nullptr;  // frames.bin
FILE* gCaptureList = nullptr;  // frames.txt
unsigned long long gCaptured = 0;
bool gCaptureFailed = false;

void say(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(gLog, fmt, ap);
    va_end(ap);
    std::fputc('\n', gLog);
    std::fflush(gLog);
}

// splitmix64: the run's faults follow its seed alone.
unsigned long long next() {
    // The state moves by the same amount on each call, so a result depends only on the seed and on
    // how many draws came before it. One extra call anywhere shifts all later faults of a run.
    unsigned long long z = (rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// Works to a ten-thousandth of a percent: 2.5 gives the threshold 25000 out of 1000000. 100 gives
// 1000000, which the remainder never reaches, so it always hits. 0 returns before next() and takes
// no draw from the sequence.
bool chance(double pct) { return pct > 0 && double(next() % 1000000) < pct * 10000; }

// Returns 2 so that main can return the call itself for a bad command line; for --help the comma
// operator there throws the 2 away and returns 0.
int usage(const char* why) {
    if (why) std::fprintf(stderr, "qal-netbroker: %s\n", why);
    std::fprintf(stderr,
                 "usage: qal-netbroker --socket PATH --instances N [--step-us US] [--drop PCT] [--corrupt PCT]\n"
                 "                     [--seed S] [--cut N@SECONDS]... [--log FILE] [--capture DIR]\n"
                 "  --socket PATH     the Unix socket the instances connect to (an old socket there is replaced)\n"
                 "  --instances N     how many instances to wait for (1-8), at most 30 s\n"
                 "  --step-us US      virtual time granted per step (default 16683: a frame)\n"
                 "  --drop PCT        lose this share of the datagrams (0-100)\n"
                 "  --corrupt PCT     change a byte in this share of the datagrams (0-100)\n"
                 "  --seed S          the seed of drops and corruption (default 1)\n"
                 "  --cut N@SECONDS   from this virtual time on, instance N hears nothing and is heard by none\n"
                 "  --log FILE        the broker's log (default: standard error)\n"
                 "  --capture DIR     keep every frame sent, as sent: DIR/frames.bin (\"QNC1\", then per frame\n"
                 "                    u32 step, u32 size, the frame) and one line per frame in DIR/frames.txt\n"
                 "An instance that sends no step end for 20 s is cut off. Exits 0 once every instance has gone.\n");
    return 2;
}

// The whole string must be a number within lo to hi. "nan" fails as well, since it compares false
// with both bounds. out is written even when the result is false.
bool number(const char* s, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && !*end && out >= lo && out <= hi;
}

bool parse(int argc, char** argv, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option here takes a value, so the last argument can't be an option by itself. The
        // returns in this function use the comma operator: they set err, then yield false.
        if (i + 1 >= argc) return err = "incomplete option " + a, false;
        const char* v = argv[++i];
        double d = 0;
        if (a == "--socket") opt.socket = v;
        else if (a == "--log") opt.log = v;
        else if (a == "--capture") opt.capture = v;
        else if (a == "--instances") {
            // number has checked the range before the cast to int, and the comparison then turns
            // away fractions such as 2.5.
            if (!number(v, 1, 8, d) || d != int(d)) return err = "--instances takes 1-8", false;
            opt.instances = int(d);
        } else if (a == "--step-us") {
            if (!number(v, 100, 1e6, d) || d != unsigned(d)) return err = "--step-us takes 100-1000000", false;
            opt.stepUs = unsigned(d);
        } else if (a == "--drop") {
            if (!number(v, 0, 100, opt.drop)) return err = "--drop takes 0-100", false;
        } else if (a == "--corrupt") {
            if (!number(v, 0, 100, opt.corrupt)) return err = "--corrupt takes 0-100", false;
        } else if (a == "--seed") {
            char* end = nullptr;
            opt.seed = std::strtoull(v, &end, 10);
            if (end == v || *end) return err = "--seed takes a number", false;
        } else if (a == "--cut") {
            Cut c;
            std::string s = v;
            size_t at = s.find('@');
            if (at == std::string::npos || !number(s.substr(0, at).c_str(), 1, 8, d) || d != int(d) ||
                !number(s.substr(at + 1).c_str(), 0, 1e6, c.seconds))
                return err = "--cut takes N@SECONDS (N 1-8)", false;
            c.instance = int(d);
            opt.cuts.push_back(c);
        } else {
            return err = "unknown option " + a, false;
        }
    }
    if (opt.socket.empty()) return err = "--socket is needed", false;
    if (!opt.instances) return err = "--instances is needed", false;
    return true;
}

// Ends a connection and logs why. The frames still in its outbox go with it, so a step that an
// instance did not finish is not routed. A second call finds fd at -1 and does nothing.
void drop(Peer& p, const char* why) {
    if (p.fd < 0) return;
    say("instance %d %s", p.instance, why);
    ::close(p.fd);
    p.fd = -1;
    p.outbox.clear();
}

// Sends one frame; an empty slot is skipped, so callers may pass any peer. A failed send drops the
// peer rather than returning an error, so fd may be -1 afterwards. MSG_NOSIGNAL turns a vanished
// reader into an error return.
void put(Peer& p, const netwire::Frame& f) {
    if (p.fd < 0) return;
    std::vector<u8> b = netwire::encode(f);
    if (::send(p.fd, b.data(), b.size(), MSG_NOSIGNAL) != ssize_t(b.size())) drop(p, "cannot be reached: gone");
}

int listenOn(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path has to leave room for its ending zero, which the zeroed struct supplies, as memcpy
    // copies the characters alone.
    if (path.size() >= sizeof a.sun_path) return -1;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    struct stat st{};
    // lstat does not follow links, so a symbolic link to a socket counts as something else and is
    // refused. An old socket has to go because bind fails on a path that exists.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return errno = EEXIST, -1;  // never remove anything but an old socket
        ::unlink(path.c_str());
    }
    // SOCK_SEQPACKET keeps message boundaries, so one recv yields one frame and no length prefix
    // is needed to find its end.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(fd, 16) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One byte more than the largest frame, so an overlong message shows up with too large a size
// instead of being cut to exactly the legal maximum. gather and collect share it; each decodes a
// message before it reads the next.
u8 frameBuf[netwire::kHeadSize + netwire::kMaxPayload + 1];

// Takes the hellos, at most opt.connectWait seconds.
int gather(int lfd) {
    int joined = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(opt.connectWait);
    while (joined < opt.instances) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The rest is cut to whole milliseconds, so less than one counts as time up. That also
        // keeps the loop from spinning on poll calls with a zero timeout.
        if (left.count() <= 0) break;
        pollfd p{lfd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        int fd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        pollfd q{fd, POLLIN, 0};
        // A caller that connects and says nothing gets 5 s; n is then -1 and it is refused like
        // one that sent a wrong first frame.
        ssize_t n = ::poll(&q, 1, 5000) > 0 ? ::recv(fd, frameBuf, sizeof frameBuf, 0) : -1;
        netwire::Frame f;
        // Sends the reason and closes the socket. The send result is ignored because the
        // connection ends either way. fd is gone after this call, so the callers go straight on to
        // the next connection.
        auto refuse = [&](const std::string& why) {
            netwire::Frame r;
            r.type = netwire::kRefused;
            r.payload.assign(why.begin(), why.end());
            std::vector<u8> b = netwire::encode(r);
            ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
            ::close(fd);
            say("a connection refused: %s", why.c_str());
        };
        if (n <= 0 || !netwire::decode(frameBuf, size_t(n), f) || f.type != netwire::kHello) {
            tally.badFrames++;
            refuse("no hello");
            continue;
        }
        std::string id(f.payload.begin(), f.payload.end());
        // The first to claim a number keeps it; the newcomer is turned away and the running one is
        // not disturbed.
        if (peers[f.inst].fd >= 0) {
            refuse("instance " + std::to_string(f.inst) + " is taken");
            continue;
        }
        bool shared = false;
        // An empty identity never clashes, so several instances may join without naming a card
        // folder.
        for (auto& p : peers) shared |= p.fd >= 0 && !id.empty() && p.identity == id;
        if (shared) {
            refuse("the card folder " + id + " is another instance's");
            continue;
        }
        peers[f.inst] = Peer{fd, f.inst, id, false, false, {}};
        say("instance %d connected%s%s", int(f.inst), id.empty() ? "" : ", card ", id.c_str());
        ++joined;
    }
    return joined;
}

// main runs steps for as long as this is above 0; the count falls only through drop.
int live() {
    int n = 0;
    for (auto& p : peers) n += p.fd >= 0;
    return n;
}

// Reads every live instance's frames up to its step end; a silent one is cut.
void collect(unsigned long long step) {
    // Slots without a connection count as done from the start, so the step waits for live
    // instances alone.
    for (auto& p : peers) p.done = p.fd < 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(opt.stepWait);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Peer*> who;
        // Built anew on each turn, because peers finish or vanish meanwhile. fds[i] and who[i]
        // belong together, so both must grow in the same order.
        for (auto& p : peers)
            if (p.fd >= 0 && !p.done) fds.push_back({p.fd, POLLIN, 0}), who.push_back(&p);
        if (fds.empty()) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The deadline covers the whole step and is not extended by traffic: an instance that
        // keeps sending frames but never ends its step is cut as well.
        if (left.count() <= 0) {
            for (Peer* p : who) {
                say("instance %d cut off at step %llu: no step end in %.0f s", p->instance, step, opt.stepWait);
                drop(*p, "dropped");
            }
            return;
        }
        int r = ::poll(fds.data(), fds.size(), int(left.count()));
        // After an interrupted poll the revents are still the zeros set above, so the loop below
        // reads nothing and the next turn polls again with the time that is left.
        if (r < 0 && errno != EINTR) return;
        for (size_t i = 0; i < fds.size(); ++i) {
            // Any event will do, a hang-up included: recv below then reports the end of the
            // connection.
            if (!fds[i].revents) continue;
            Peer& p = *who[i];
            // Everything waiting on this socket, up to the step end.
            while (p.fd >= 0 && !p.done) {
                ssize_t n = ::recv(p.fd, frameBuf, sizeof frameBuf, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
                if (n <= 0) {
                    say("instance %d left at step %llu", p.instance, step);
                    drop(p, "closed");
                    break;
                }
                netwire::Frame f;
                // Besides frames that don't decode, this turns away a second hello and the types
                // that the broker itself sends. The connection stays open.
                if (!netwire::decode(frameBuf, size_t(n), f) || f.type == netwire::kHello ||
                    f.type == netwire::kGrant || f.type == netwire::kRefused) {
                    tally.badFrames++;
                    say("instance %d sent a bad frame of %zd bytes at step %llu: ignored", p.instance, n, step);
                    continue;
                }
                if (f.type == netwire::kDone) {
                    // Reading stops here even if more is waiting, since what follows the step end
                    // belongs to the next step. An instance that ends its step and then closes
                    // still has that step routed; its leaving is noticed in the next collect.
                    p.done = true;
                    break;
                }
                f.inst = u8(p.instance);  // the sender is who the socket says
                // Nothing is delivered while instances still run. Frames wait here in the order
                // sent, so the real speed of the processes has no effect on what route does.
                p.outbox.push_back(std::move(f));
            }
        }
    }
}

// Hashes both endpoints and the payload, with ports low byte first: 0x1234 goes in as 0x34, then
// 0x12. Type, flags and conn are left out. route uses the result only to count repeats.
u64 fnv(const netwire::Frame& f) {
    u64 h = 1469598103934665603ull;
    auto mix = [&](u8 c) { h = (h ^ c) * 1099511628211ull; };
    mix(f.inst), mix(f.peer), mix(u8(f.port)), mix(u8(f.port >> 8)), mix(u8(f.peerPort)), mix(u8(f.peerPort >> 8));
    for (u8 c : f.payload) mix(c);
    return h;
}

const char* typeName(netwire::Type t) {
    switch (t) {
    case netwire::kDgram: return "dgram";
    case netwire::kOpen: return "open";
    case netwire::kAccept: return "accept";
    case netwire::kRefuse: return "refuse";
    case netwire::kData: return "data";
    case netwire::kClose: return "close";
    default: return "other";
    }
}

bool openCapture(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The folder test decides, not the error code of the creation, so a folder that already exists
    // is fine.
    if (!std::filesystem::is_directory(dir, ec)) return false;
    gCapture = std::fopen((dir + "/frames.bin").c_str(), "wb");
    // The list is opened only if the binary file was, so the one test below covers both.
    gCaptureList = gCapture ? std::fopen((dir + "/frames.txt").c_str(), "w") : nullptr;
    if (!gCaptureList) return false;
    const u32 magic = netwire::kCaptureMagic;
    return std::fwrite(&magic, 4, 1, gCapture) == 1;
}

void capture(unsigned long long step, const netwire::Frame& f) {
    if (!gCapture || gCaptureFailed) return;
    const std::vector<u8> r = netwire::captureRecord(u32(step), f);
    // The text line is written only after its binary record went through. Both writes are
    // buffered, so a full disk may not show until closeCapture.
    const bool ok = std::fwrite(r.data(), 1, r.size(), gCapture) == r.size() &&
                    std::fprintf(gCaptureList, "%llu %s %d:%u -> %d:%u conn %u flags %u, %zu bytes\n", step, typeName(f.type),
                                 int(f.inst), unsigned(f.port), int(f.peer), unsigned(f.peerPort), unsigned(f.conn),
                                 unsigned(f.flags), f.payload.size()) > 0;
    if (!ok) {
        // The first failure ends the capture but not the run: later calls return at once, and
        // closeCapture turns the flag into a failed exit.
        gCaptureFailed = true;
        say("capture: cannot write to %s: %s; the capture stops here", opt.capture.c_str(), std::strerror(errno));
        return;
    }
    ++gCaptured;
}

// False when a capture could not be written whole.
bool closeCapture() {
    if (!gCapture) return true;
    bool ok = !gCaptureFailed;
    // fclose stands before && ok so that both files are closed whatever went wrong earlier. It
    // also flushes the last buffered data, so its result counts.
    ok = std::fclose(gCapture) == 0 && ok;
    ok = std::fclose(gCaptureList) == 0 && ok;
    gCapture = gCaptureList = nullptr;
    if (ok) say("capture: %llu frames in %s", gCaptured, opt.capture.c_str());
    else say("capture: %s is incomplete", opt.capture.c_str());
    return ok;
}

netwire::SeenWindow seen(4096);  // about a second of eight instances' datagrams

// Goes through senders by instance number and through each outbox in the order sent. Delivery and
// the draws of the generator both follow this order, so changing it changes the faults of a given
// seed.
void route(unsigned long long step) {
    for (auto& from : peers) {
        for (auto& f : from.outbox) {
            // Must come before the cut, the drop and the corruption, which is what makes the
            // capture hold frames as they were sent, even those that never arrive.
            capture(step, f);
            Peer& to = peers[f.peer];
            bool stream = f.type != netwire::kDgram;
            if (stream) tally.streamFrames++;
            else tally.datagrams++;
            // Tested before the missing connection, so a frame for an instance that is both cut
            // and gone counts as lost to the cut. Frames that stop at either test take no draws.
            if (from.cut || to.cut) {
                tally.lostToCut++;
                continue;
            }
            if (to.fd < 0) {
                tally.undeliverable++;
                continue;
            }
            if (!stream) {
                // Counted before the drop is decided, so a lost datagram is still remembered when
                // it is sent again. A repeat is delivered like any other.
                if (seen.repeat(fnv(f))) tally.repeated++;
                if (chance(opt.drop)) {
                    tally.dropped++;
                    continue;
                }
                // Without the test for an empty payload the remainder below would divide by zero.
                // A datagram takes up to four draws: drop, corrupt, position and value.
                if (!f.payload.empty() && chance(opt.corrupt)) {
                    size_t at = size_t(next() % f.payload.size());
                    // The mask runs from 1 to 255 and is never 0, so the byte always changes: 0x41
                    // with mask 1 becomes 0x40.
                    f.payload[at] ^= u8(1 + next() % 255);
                    tally.corrupted++;
                }
            }
            put(to, f);
        }
        from.outbox.clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return usage(nullptr), 0;
    std::string err;
    if (!parse(argc, argv, err)) return usage(err.c_str());
    if (!opt.log.empty() && !(gLog = std::fopen(opt.log.c_str(), "w")))
        return std::fprintf(stderr, "qal-netbroker: cannot write %s\n", opt.log.c_str()), 1;
    // The socket sends already pass MSG_NOSIGNAL; this covers the stdio writes, such as a log
    // going to a pipe whose reader has left.
    std::signal(SIGPIPE, SIG_IGN);
    if (!opt.capture.empty() && !openCapture(opt.capture))
        return std::fprintf(stderr, "qal-netbroker: cannot write a capture in %s\n", opt.capture.c_str()), 1;
    rng = opt.seed;
    int lfd = listenOn(opt.socket);
    if (lfd < 0) return std::fprintf(stderr, "qal-netbroker: cannot listen on %s: %s\n", opt.socket.c_str(), std::strerror(errno)), 1;
    say("broker on %s: %d instances, step %u us, drop %g%%, corrupt %g%%, seed %llu", opt.socket.c_str(), opt.instances,
        opt.stepUs, opt.drop, opt.corrupt, opt.seed);
    int joined = gather(lfd);
    // Late comers hear why, not just a closed socket.
    for (pollfd p{lfd, POLLIN, 0}; ::poll(&p, 1, 0) > 0;) {
        // The zero timeout takes only callers already queued on the listening socket, without
        // reading their hello.
        int fd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        netwire::Frame r;
        r.type = netwire::kRefused;
        std::string why = "the broker runs without more instances";
        r.payload.assign(why.begin(), why.end());
        std::vector<u8> b = netwire::encode(r);
        ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    ::close(lfd);
    ::unlink(opt.socket.c_str());
    if (joined < opt.instances) say("%d of %d instances came within %.0f s; going on with them", joined, opt.instances, opt.connectWait);
    unsigned long long step = 0;
    // If nobody joined, the loop is skipped and the broker exits after 0 steps.
    while (live()) {
        collect(step);
        ++step;
        // The time about to be granted. With the default step, 59 steps give 984297 us and 60 give
        // 1000980, so a cut at 1 second fires at step 60. It is applied before route, so frames
        // already collected in that step are lost too.
        u64 now = u64(step) * opt.stepUs;
        for (auto& c : opt.cuts)
            if (!c.done && double(now) >= c.seconds * 1e6) {
                c.done = true;
                peers[c.instance].cut = true;
                say("instance %d cut off at %.3f s (step %llu)", c.instance, double(now) / 1e6, step);
            }
        route(step);
        netwire::Frame g = netwire::grant(now);
        // Grants follow the step's frames on the same ordered socket, so an instance has all its
        // input before it may run on. Instances that were cut get grants as well, since collect
        // still waits for them.
        for (auto& p : peers) put(p, g);
    }
    say("all instances gone after %llu steps (%.3f s): datagrams %llu, dropped %llu, corrupted %llu, repeated %llu, "
        "stream frames %llu, lost to cuts %llu, undeliverable %llu, bad frames %llu",
        step, double(step) * opt.stepUs / 1e6, tally.datagrams, tally.dropped, tally.corrupted, tally.repeated,
        tally.streamFrames, tally.lostToCut, tally.undeliverable, tally.badFrames);
    return closeCapture() ? 0 : 1;
}
