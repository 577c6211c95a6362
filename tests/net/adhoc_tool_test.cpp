// Instances meeting over loopback: qal-adhoc as a new user runs it.
#include "console/netbroker_wire.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool() { return std::string(QAL_BINARY_DIR) + "/qal-adhoc"; }

// Byte for byte, so it serves for the binary copies too. A file that does not exist yet reads as
// an empty string, which lets the polling loops below search a log before its process has created
// it.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A run of K instances in its own folder and on its own ports.
struct Instances {
    // Made fresh by the constructor and removed with everything in it by the destructor, so a test
    // must read outputs and logs while its Instances is alive.
    fs::path dir;
    // Handed to every instance as --port-shift. Slot 3 with a process id that leaves 2 when
    // divided by 7 gives 2000 + (12000 + 1000) = 15000; the modulo keeps every result below 32000.
    int shift;
    // In the order of starting, not by instance number. An entry turns 0 once wait() has reaped
    // it.
    std::vector<pid_t> pids;
    // 0 while there is no broker, and again once brokerExit() has reaped it.
    pid_t brokerPid = 0;
    std::string sock;  // with a broker: every instance steps on its clock
    // The tag only makes the folder's name readable; the slot is what spreads the tests over the
    // port range. mkdtemp writes the final name into tmpl, so it has to be a writable array.
    explicit Instances(const char* tag, int slot) {
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "/tmp/qal-adhoc-%s-XXXXXX", tag);
        dir = ::mkdtemp(tmpl);
        // Per test and per process: parallel test jobs never share a port.
        shift = 2000 + (slot * 4000 + int(::getpid() % 7) * 500) % 30000;
    }
    // Also runs when an ASSERT leaves the test early, so no child outlives it. The tests for > 0
    // matter: kill() with 0 or -1 would signal a whole group of processes. Each waitpid makes sure
    // the process is gone before its folder is deleted, and the error code keeps remove_all from
    // throwing out of a destructor.
    ~Instances() {
        if (brokerPid > 0) ::kill(brokerPid, SIGKILL), ::waitpid(brokerPid, nullptr, 0);
        for (pid_t p : pids)
            if (p > 0) ::kill(p, SIGKILL), ::waitpid(p, nullptr, 0);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The output file is named by instance number, but wait() returns codes by order of starting:
    // when instance 2 is the only one started, its code is codes[0] and its text is output(2).
    pid_t start(int instance, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {tool()};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--adhoc", std::to_string(instance), "--port-shift", std::to_string(shift)});
        // Only a broker() call made before this one sets sock, so the broker has to come first in
        // a test.
        if (!sock.empty()) argv.insert(argv.end(), {"--broker", sock});
        pid_t pid = spawnLogged(argv, (dir / ("out" + std::to_string(instance) + ".txt")).string());
        pids.push_back(pid);
        return pid;
    }
    // qal-netbroker for `instances`, its log in broker.log.
    void broker(int instances, const std::vector<std::string>& extra = {}) {
        sock = (dir / "broker.sock").string();
        std::vector<std::string> argv = {std::string(QAL_BINARY_DIR) + "/qal-netbroker", "--socket", sock,
                                         "--instances", std::to_string(instances), "--log",
                                         (dir / "broker.log").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        brokerPid = spawnLogged(argv, (dir / "broker.out").string());
        // Gives the broker up to five seconds (250 x 20 ms) to create its socket, so that the
        // instances started next find something to connect to.
        for (int i = 0; i < 250 && !fs::exists(sock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The broker's exit code once every instance has gone, -1 while it still runs after `seconds`.
    int brokerExit(int seconds) {
        // Fifty polls of 20 ms make one second. Callers read the log after this returns, when the
        // broker has written all of it.
        for (int i = 0; i < seconds * 50; ++i) {
            int st;
            if (::waitpid(brokerPid, &st, WNOHANG) == brokerPid) {
                // A reaped process id may be given to another process, so it is forgotten here and
                // the destructor will not signal it.
                brokerPid = 0;
                // 128 stands for an end by a signal, which keeps a crash apart from the exit codes
                // the tests expect.
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string brokerLog() { return slurp(dir / "broker.log"); }
    // Waits for every process, at most `seconds`; the exit codes.
    std::vector<int> wait(int seconds) {
        // A code still -1 at the end means that the process outlived the deadline. It is not
        // killed here; the destructor does that.
        std::vector<int> codes(pids.size(), -1);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        size_t left = pids.size();
        while (left && std::chrono::steady_clock::now() < end) {
            for (size_t i = 0; i < pids.size(); ++i) {
                int st;
                // Reaped entries are skipped, as waitpid on 0 would collect any child of this
                // process group and book its code under the wrong index.
                if (codes[i] == -1 && pids[i] > 0 && ::waitpid(pids[i], &st, WNOHANG) == pids[i]) {
                    codes[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
                    pids[i] = 0;
                    --left;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return codes;
    }
    std::string output(int instance) { return slurp(dir / ("out" + std::to_string(instance) + ".txt")); }
    // Seeding the generator with the size makes the content depend on the size alone. Two groups
    // moving 6000 bytes therefore move the same bytes, which the test comparing two runs needs.
    fs::path file(int bytes) {
        std::vector<char> d(static_cast<size_t>(bytes));
        std::mt19937 r(static_cast<unsigned>(bytes));
        for (char& c : d) c = char(r());
        fs::path p = dir / "file.bin";
        std::ofstream(p, std::ios::binary).write(d.data(), std::streamsize(d.size()));
        return p;
    }
    // Host 1 and members 2..K; every member's two copies match the file.
    void group(int members, int bytes, const std::vector<std::string>& extra = {}) {
        // Every process gets the same group size and the same extra options. Both transfers are
        // judged on disk: bulk.bin and ptp.bin in each member's own folder must equal the host's
        // file.
        fs::path f = file(bytes);
        std::vector<std::string> host = {"host", "--members", std::to_string(members), "--file", f.string(),
                                         "--time-limit", "40"};
        host.insert(host.end(), extra.begin(), extra.end());
        start(1, host);
        for (int k = 2; k <= members; ++k) {
            std::vector<std::string> join = {"join", "--members", std::to_string(members), "--out",
                                             (dir / ("m" + std::to_string(k))).string(), "--time-limit", "40"};
            join.insert(join.end(), extra.begin(), extra.end());
            start(k, join);
        }
        // Longer than the limit of 40 given to each instance, so that one which gives up by itself
        // can still report its own code and output.
        std::vector<int> codes = wait(60);
        // Index k - 1 fits instance k only because the instances were started in the order 1 to K
        // on an empty list. A failed ASSERT leaves this helper but not the test that called it.
        for (int k = 1; k <= members; ++k) ASSERT_EQ(codes[size_t(k - 1)], 0) << "instance " << k << ":\n" << output(k);
        std::string want = slurp(f);
        for (int k = 2; k <= members; ++k) {
            EXPECT_EQ(slurp(dir / ("m" + std::to_string(k)) / "bulk.bin"), want) << k;
            EXPECT_EQ(slurp(dir / ("m" + std::to_string(k)) / "ptp.bin"), want) << k;
        }
    }
};

TEST(AdhocTool, TwoInstancesMeetAndMoveAFileByBulkAndByPtp) {
    ASSERT_TRUE(fs::exists(tool())) << "build qal-adhoc first";
    Instances run("two", 0);
    auto t0 = std::chrono::steady_clock::now();
    // 2897 bytes: two full chunks of 1384 and one of 129. The single receiver acknowledges the 3
    // chunks and the size, hence the 4 acknowledgements below.
    run.group(2, 1384 * 2 + 129);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    std::string host = run.output(1);
    EXPECT_NE(host.find("bulk sent: 2897 bytes, 3 chunks, 4 acknowledgements"), std::string::npos) << host;
    EXPECT_NE(run.output(2).find("members: host Player 1 02:00:00:00:00:01, Player 2 02:00:00:00:00:02"),
              std::string::npos);
}

TEST(AdhocTool, FourMembersAcknowledgeEveryChunkOnce) {
    Instances run("four", 1);
    run.group(4, 25720);
    // Three receivers: 3 x (19 chunks + the size).
    EXPECT_NE(run.output(1).find("bulk sent: 25720 bytes, 19 chunks, 60 acknowledgements"), std::string::npos)
        << run.output(1);
    // Compares everything the two members printed from the member list to the end. If the list is
    // missing, substr throws, so two outputs without it cannot pass as equal.
    EXPECT_EQ(run.output(2).substr(run.output(2).find("members:")), run.output(3).substr(run.output(3).find("members:")));
}

TEST(AdhocTool, EightMembersOverTheOwnMatching) {
    Instances run("eight", 2);
    // 9000 bytes are six chunks of 1384 and one of 696. Seven receivers each acknowledge 7 chunks
    // and the size: 7 x 8 = 56.
    run.group(8, 9000, {"--adhoc-emu", "2"});
    std::string host = run.output(1);
    EXPECT_NE(host.find("bulk sent: 9000 bytes, 7 chunks, 56 acknowledgements"), std::string::npos) << host;
}

TEST(AdhocTool, ThreeMembersOverInternetSockets) {
    Instances run("inet", 5);
    run.group(3, 5000, {"--adhoc-emu", "1", "--adhoc-inet"});
    // With internet sockets the printed address starts with the four bytes of the IPv4 loopback
    // address, where the two-instance test above sees 02:00:00:00:00:01 for the host.
    EXPECT_NE(run.output(2).find("host Player 1 7f:00:00:01:00:00"), std::string::npos) << run.output(2);
}

TEST(AdhocTool, AMemberCutOffMidTransferIsReportedLost) {
    Instances run("cut", 3);
    // The same 19 chunks as in the test of four, so there is still a transfer to interrupt after
    // the members have met.
    fs::path f = run.file(25720);
    run.start(1, {"host", "--members", "3", "--file", f.string(), "--time-limit", "40"});
    run.start(2, {"join", "--members", "3", "--out", (run.dir / "m2").string(), "--time-limit", "40"});
    pid_t cut = run.start(3, {"join", "--members", "3", "--out", (run.dir / "m3").string(), "--time-limit", "40"});
    // Cut instance 3 once the members have met.
    for (int i = 0; i < 1500 && run.output(3).find("barrier: members") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(cut, 0);
    ::kill(cut, SIGKILL);
    // Codes in order of starting: the host, instance 2, then the killed one, whose 128 is not
    // checked. The host must name the loss and exit with 1; instance 2 may end with any code as
    // long as it ends.
    std::vector<int> codes = run.wait(50);
    EXPECT_EQ(codes[0], 1) << run.output(1);
    EXPECT_NE(run.output(1).find("message 0x006C0093, code 0x00000008"), std::string::npos) << run.output(1);
    EXPECT_NE(codes[1], -1) << "instance 2 hangs";
}

TEST(AdhocTool, AJoinWithoutAHostGivesUpWithACode) {
    Instances run("alone", 4);
    run.start(2, {"join", "--out", (run.dir / "m").string(), "--time-limit", "2"});
    // Ten times the join's own limit of 2, so a code of 1 shows that it gave up by itself.
    std::vector<int> codes = run.wait(20);
    EXPECT_EQ(codes[0], 1);
    EXPECT_NE(run.output(2).find("failed: rooms"), std::string::npos) << run.output(2);
}

// The usage says that every joiner needs the host's group size.
TEST(AdhocTool, TheHelpSaysJoinersTakeTheHostsMembers) {
    // Both output streams are joined, so the text is found whichever one the usage goes to. The
    // zero from pclose below also requires that asking for help counts as success.
    std::string cmd = tool() + " --help 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_NE(out.find("every joiner takes the host's K too"), std::string::npos) << out;
}

// Under qal-netbroker: every instance on the stepped clock, all traffic through the broker.

long tallied(const std::string& log, const std::string& key) {
    // Reads the count after a key in the broker's log: in ", dropped 12" the key's 7 characters
    // plus 3, for the comma and the two spaces, lead to the 12. The result is -1 when the key is
    // absent, so a check for more than 0 fails then as well. An entry without a comma before it is
    // not found.
    size_t at = log.find(", " + key + " ");
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + key.size() + 3);
}

// Eight instances twice: the same member list everywhere, and the same output both times.
TEST(BrokerTool, TwoRunsOfEightGiveTheSameOutput) {
    // Indexed by instance number from 1 to 8; element 0 stays unused.
    std::string first[9], firstSummary;
    auto members = [](const std::string& out) {
        size_t at = out.find("members:");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    // Each pass has its own folder and port shift, and its processes are gone before the next pass
    // begins.
    for (int run = 0; run < 2; ++run) {
        Instances r("same", 10 + run);
        r.broker(8);
        r.group(8, 6000);
        // The summary is written at the end, so the broker must have exited before its log is
        // read.
        ASSERT_EQ(r.brokerExit(20), 0);
        std::string log = r.brokerLog();
        std::string summary = log.substr(log.find("all instances gone"));
        for (int k = 1; k <= 8; ++k) {
            ASSERT_NE(r.output(k).find("ended at "), std::string::npos) << r.output(k);
            EXPECT_EQ(members(r.output(k)), members(r.output(1))) << k;
            // The whole text is compared, so an instance's output must not contain anything that
            // changes from run to run, such as the folder's random name, the port shift or a real
            // time.
            if (run == 0) first[k] = r.output(k);
            else EXPECT_EQ(r.output(k), first[k]) << "instance " << k;
        }
        if (run == 0) firstSummary = summary;
        else EXPECT_EQ(summary, firstSummary);
    }
}

TEST(BrokerTool, TenPercentLossStillEndsWithTheSameFile) {
    Instances r("drop", 12);
    // A fixed seed, so that a failure can be repeated with the same losses.
    r.broker(3, {"--drop", "10", "--seed", "7"});
    r.group(3, 25720);
    ASSERT_EQ(r.brokerExit(20), 0);
    std::string log = r.brokerLog();
    // group() has already compared the files. These two counts show that the test was a real one:
    // datagrams were lost, and some were sent again.
    EXPECT_GT(tallied(log, "dropped"), 0) << log;
    EXPECT_GT(tallied(log, "repeated"), 0) << log;
}

TEST(BrokerTool, ACutMemberIsReportedLostAndNoneHangs) {
    Instances r("bcut", 13);
    // Here the broker does the cutting and the process of instance 3 lives on, unlike in the test
    // that kills it. It therefore has to end by itself too, which codes[2] checks below.
    r.broker(3, {"--cut", "3@3"});
    fs::path f = r.file(25720);
    r.start(1, {"host", "--members", "3", "--file", f.string(), "--time-limit", "40"});
    for (int k = 2; k <= 3; ++k)
        r.start(k, {"join", "--members", "3", "--out", (r.dir / ("m" + std::to_string(k))).string(), "--time-limit", "40"});
    std::vector<int> codes = r.wait(60);
    EXPECT_EQ(codes[0], 1) << r.output(1);
    EXPECT_NE(r.output(1).find("failed: bulk (message 0x006C0093, code 0x00000008)"), std::string::npos) << r.output(1);
    EXPECT_NE(codes[1], -1) << "instance 2 hangs";
    EXPECT_NE(codes[2], -1) << "instance 3 hangs";
    EXPECT_EQ(r.brokerExit(20), 0);
    // The cut falls on a step of the broker's clock. With steps of 16,683 microseconds, 179 of
    // them make 2.986 s and 180 make 3.003 s, the first step at or past the 3 seconds asked for.
    EXPECT_NE(r.brokerLog().find("instance 3 cut off at 3.003 s"), std::string::npos) << r.brokerLog();
}

TEST(BrokerTool, CorruptDatagramsAreCountedAndDropped) {
    Instances r("corrupt", 14);
    r.broker(3, {"--corrupt", "5", "--seed", "3"});
    r.group(3, 25720);
    ASSERT_EQ(r.brokerExit(20), 0);
    EXPECT_GT(tallied(r.brokerLog(), "corrupted"), 0);
    // Summed over all instances and all three kinds, since the test does not fix which of them a
    // corrupted datagram hits. The report line itself must be in every output, even where it
    // counts nothing.
    long seen = 0;
    for (int k = 1; k <= 3; ++k) {
        std::string out = r.output(k);
        size_t at = out.find("bad checksum: PDP ");
        ASSERT_NE(at, std::string::npos) << out;
        long pdp = 0, matching = 0, other = 0;
        std::sscanf(out.c_str() + at, "bad checksum: PDP %ld, matching %ld, other %ld", &pdp, &matching, &other);
        seen += pdp + matching + other;
    }
    EXPECT_GT(seen, 0);
}

TEST(BrokerTool, EightMembersOverTheOwnMatching) {
    Instances r("bemu", 15);
    r.broker(8);
    r.group(8, 9000, {"--adhoc-emu", "2"});
    EXPECT_EQ(r.brokerExit(20), 0);
}

TEST(BrokerTool, LosingTheBrokerStopsAnInstanceWithAMessage) {
    Instances r("lost", 16);
    // The number is how many instances to expect, not the highest instance number: the only one
    // here is instance 2.
    r.broker(1);
    // No host exists, so a short limit would let the join give up on its own before the broker is
    // killed.
    r.start(2, {"join", "--out", (r.dir / "m").string(), "--time-limit", "1000"});
    // The broker goes once the instance is on it: a loaded machine can take
    // seconds to start it.
    for (int i = 0; i < 500 && r.brokerLog().find("instance 2 connected") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(r.brokerLog().find("instance 2 connected"), std::string::npos) << r.brokerLog();
    ::kill(r.brokerPid, SIGKILL);
    // The exit code 3 keeps a lost broker apart from the 1 of a failed session. brokerPid stays
    // set on purpose: the killed broker is not reaped until the destructor, so its id cannot have
    // passed to another process.
    std::vector<int> codes = r.wait(20);
    EXPECT_EQ(codes[0], 3);
    EXPECT_NE(r.output(2).find("lost the network broker"), std::string::npos) << r.output(2);
}

TEST(BrokerTool, TwoInstancesCannotShareACardFolder) {
    Instances r("card", 17);
    // Two, although three processes start: the one turned away does not count, and the broker
    // still ends with 0 once the two it accepted have gone.
    r.broker(2);
    std::string bin = QAL_BINARY_DIR;
    // Instances 1 and 2 on one card, 3 on its own: 2 is turned away.
    const char* expect[] = {"instance 1 connected", "a connection refused", "instance 3 connected"};
    // One at a time, each waiting up to ten seconds for its line in the broker's log. Which
    // instance gets the shared folder depends on who comes first, so starting them together would
    // leave the result open.
    for (int k = 1; k <= 3; ++k) {
        // start() always runs qal-adhoc, so this other program is added by hand, with the same
        // output name so that output() finds it and the destructor cleans it up.
        r.pids.push_back(spawnLogged(
            {bin + "/qal2010_psp", "--disc", bin + "/disc", "--ms", (r.dir / (k == 3 ? "ms3" : "ms")).string(),
             "--frames", "30", "--adhoc", std::to_string(k), "--broker", r.sock},
            (r.dir / ("out" + std::to_string(k) + ".txt")).string()));
        for (int i = 0; i < 500 && r.brokerLog().find(expect[k - 1]) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<int> codes = r.wait(60);
    EXPECT_EQ(codes, (std::vector<int>{0, 3, 0}));
    EXPECT_NE(r.output(2).find("is another instance's"), std::string::npos) << r.output(2);
    EXPECT_EQ(r.brokerExit(20), 0);
}

// A raw instance: a bad frame is ignored, the step is granted, and the broker
// ends once its instance has gone.
TEST(BrokerTool, ABadFrameIsIgnoredAndTheBrokerEndsWithItsInstances) {
    Instances r("raw", 18);
    r.broker(1);
    // This socket type keeps message boundaries: each send below arrives as one frame, so the four
    // bad bytes cannot run into the valid frame after them.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", r.sock.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    netwire::Frame hello;
    hello.type = netwire::kHello;
    hello.inst = 4;
    netwire::Frame done;
    done.type = netwire::kDone;
    std::vector<u8> h = netwire::encode(hello), d = netwire::encode(done);
    ASSERT_EQ(::send(fd, h.data(), h.size(), 0), ssize_t(h.size()));
    ASSERT_EQ(::send(fd, "junk", 4, 0), 4);
    ASSERT_EQ(::send(fd, d.data(), d.size(), 0), ssize_t(d.size()));
    pollfd pf{fd, POLLIN, 0};
    // A grant that never comes fails the test after ten seconds instead of blocking it in recv.
    ASSERT_EQ(::poll(&pf, 1, 10000), 1);
    u8 buf[64];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    netwire::Frame g;
    ASSERT_TRUE(netwire::decode(buf, size_t(n), g));
    EXPECT_EQ(g.type, netwire::kGrant);
    // The first grant carries the time of one step, in microseconds.
    EXPECT_EQ(netwire::grantTime(g), 16683u);
    ::close(fd);
    EXPECT_EQ(r.brokerExit(20), 0);
    // Step 0, because the bad frame was sent before the done frame that earned the first grant.
    EXPECT_NE(r.brokerLog().find("instance 4 sent a bad frame of 4 bytes at step 0: ignored"), std::string::npos)
        << r.brokerLog();
}

// The capture holds every frame the instances sent, as they sent it: as many
// as the broker carried, in step order, each listed once.
TEST(BrokerTool, ACaptureKeepsEveryFrameSent) {
    Instances r("capture", 19);
    // Neither folder exists yet, so the broker has to create both levels.
    const fs::path cap = r.dir / "cap" / "run";
    r.broker(3, {"--capture", cap.string(), "--drop", "10", "--seed", "5"});
    r.group(3, 9000);
    ASSERT_EQ(r.brokerExit(20), 0);
    const std::string log = r.brokerLog(), bin = slurp(cap / "frames.bin"), txt = slurp(cap / "frames.txt");
    std::vector<netwire::Captured> frames;
    ASSERT_TRUE(netwire::captureRead(reinterpret_cast<const u8*>(bin.data()), bin.size(), frames));
    long datagrams = -1;
    // The datagram count comes first on its line, after a colon, so tallied(), which looks for a
    // comma, cannot read it.
    const size_t at = log.find(": datagrams ");
    ASSERT_NE(at, std::string::npos) << log;
    std::sscanf(log.c_str() + at, ": datagrams %ld", &datagrams);
    ASSERT_EQ(long(frames.size()), datagrams + tallied(log, "stream frames")) << log;
    EXPECT_NE(log.find("capture: " + std::to_string(frames.size()) + " frames in " + cap.string()), std::string::npos) << log;
    EXPECT_EQ(long(std::count(txt.begin(), txt.end(), '\n')), long(frames.size()));
    // Counts by frame type and by instance number; instances 1 to 3 take part here.
    int kinds[11] = {}, senders[9] = {};
    for (size_t i = 0; i < frames.size(); ++i) {
        const netwire::Frame& f = frames[i].frame;
        ASSERT_TRUE(netwire::routed(f.type));
        ++kinds[f.type];
        ++senders[f.inst];
        if (i) {
            ASSERT_GE(frames[i].step, frames[i - 1].step);
        }
    }
    // A group sends its file once in datagrams and once over a stream, so all three kinds must
    // turn up.
    EXPECT_GT(kinds[netwire::kDgram], 0);
    EXPECT_GT(kinds[netwire::kOpen], 0);
    EXPECT_GT(kinds[netwire::kData], 0);
    for (int k = 1; k <= 3; ++k) EXPECT_GT(senders[k], 0) << k;
    // A capture read back stops at a record cut short.
    std::vector<netwire::Captured> part;
    // With the last byte missing, the final record is incomplete: the read reports failure but
    // keeps every whole frame before it.
    EXPECT_FALSE(netwire::captureRead(reinterpret_cast<const u8*>(bin.data()), bin.size() - 1, part));
    EXPECT_EQ(part.size(), frames.size() - 1);
}

TEST(BrokerTool, ACaptureThatCannotBeWrittenStopsTheBroker) {
    Instances r("nocap", 20);
    // An ordinary file where the capture folder should go, so that creating the folder must fail.
    std::ofstream(r.dir / "file") << "x";
    const std::string sock = (r.dir / "b.sock").string(), tool = std::string(QAL_BINARY_DIR) + "/qal-netbroker";
    const std::string cmd = tool + " --socket " + sock + " --instances 1 --capture " + (r.dir / "file").string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    std::string out;
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int st = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(out.find("cannot write a capture in"), std::string::npos) << out;
    // No socket may be left behind, or an instance could take it for a running broker.
    EXPECT_FALSE(fs::exists(sock));
}

}  // namespace

namespace {

// qal-usb-host and the program's --usb move 5,000 bytes both ways.
TEST(UsbTool, FiveThousandBytesBothWays) {
    char tmpl[] = "/tmp/qal-usbtool-XXXXXX";
    fs::path dir = ::mkdtemp(tmpl);
    std::string bin = QAL_BINARY_DIR;
    std::vector<char> d(5000);
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats: 3, 10, 17
    // and so on, with element 37 wrapping from 262 to 6. Lost or swapped bytes therefore show up
    // in the comparison.
    for (size_t i = 0; i < d.size(); ++i) d[i] = char(i * 7 + 3);
    std::ofstream(dir / "in.bin", std::ios::binary).write(d.data(), std::streamsize(d.size()));
    std::string sock = (dir / "usb.sock").string();
    std::string common = " --disc " + bin + "/disc --ms " + (dir / "ms").string() + " --usb " + sock;
    // The direction is named from the host's side, so the program gets the opposite option.
    for (const char* way : {"send", "receive"}) {
        bool hostSends = std::string(way) == "send";
        std::string hostCmd = bin + "/qal-usb-host " + sock + " " + way + " " +
                              (dir / (hostSends ? "in.bin" : "out.bin")).string() + " > /dev/null &";
        std::string psp = bin + "/qal2010_psp" + common +
                          (hostSends ? " --usb-receive " + (dir / "out.bin").string()
                                     : " --usb-send " + (dir / "in.bin").string()) + " > /dev/null";
        // Otherwise the second pass could be judged by the copy the first one left.
        fs::remove(dir / "out.bin");
        // the program starts once the host listens, however slow the machine
        const std::string waitHost = "i=0; while [ ! -S " + sock + " ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; ";
        // A socket file left by the first pass would end the wait below at once, before the new
        // host listens.
        fs::remove(sock);
        // The single quotes leave $i to the inner shell. The closing wait holds that shell until
        // the host in the background has finished writing, and its own status is 0, so this line
        // checks that both ended within 60 seconds. Whether the bytes arrived is decided by the
        // comparison after it.
        ASSERT_EQ(std::system(("timeout 60 sh -c '" + hostCmd + " " + waitHost + psp + "; wait'").c_str()), 0) << way;
        EXPECT_EQ(slurp(dir / "out.bin"), std::string(d.begin(), d.end())) << way;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
