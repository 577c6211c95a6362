// Instances meeting over loopback: qal-adhoc as a new user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A run of K instances in its own folder and on its own ports.
struct Instances {
    fs::path dir;
    int shift;
    std::vector<pid_t> pids;
    explicit Instances(const char* tag, int slot) {
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "/tmp/qal-adhoc-%s-XXXXXX", tag);
        dir = ::mkdtemp(tmpl);
        // Per test and per process: parallel test jobs never share a port.
        shift = 2000 + (slot * 4000 + int(::getpid() % 7) * 500) % 30000;
    }
    ~Instances() {
        for (pid_t p : pids)
            if (p > 0) ::kill(p, SIGKILL), ::waitpid(p, nullptr, 0);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    pid_t start(int instance, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {tool()};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--adhoc", std::to_string(instance), "--port-shift", std::to_string(shift)});
        std::string out = (dir / ("out" + std::to_string(instance) + ".txt")).string();
        pid_t pid = ::fork();
        if (pid == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::vector<char*> a;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            ::execv(a[0], a.data());
            std::_Exit(127);
        }
        pids.push_back(pid);
        return pid;
    }
    // Waits for every process, at most `seconds`; the exit codes.
    std::vector<int> wait(int seconds) {
        std::vector<int> codes(pids.size(), -1);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        size_t left = pids.size();
        while (left && std::chrono::steady_clock::now() < end) {
            for (size_t i = 0; i < pids.size(); ++i) {
                int st;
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
        std::vector<int> codes = wait(60);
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
    EXPECT_EQ(run.output(2).substr(run.output(2).find("members:")), run.output(3).substr(run.output(3).find("members:")));
}

TEST(AdhocTool, EightMembersOverTheOwnMatching) {
    Instances run("eight", 2);
    run.group(8, 9000, {"--adhoc-emu", "2"});
    std::string host = run.output(1);
    EXPECT_NE(host.find("bulk sent: 9000 bytes, 7 chunks, 56 acknowledgements"), std::string::npos) << host;
}

TEST(AdhocTool, ThreeMembersOverInternetSockets) {
    Instances run("inet", 5);
    run.group(3, 5000, {"--adhoc-emu", "1", "--adhoc-inet"});
    EXPECT_NE(run.output(2).find("host Player 1 7f:00:00:01:00:00"), std::string::npos) << run.output(2);
}

TEST(AdhocTool, AMemberCutOffMidTransferIsReportedLost) {
    Instances run("cut", 3);
    fs::path f = run.file(25720);
    run.start(1, {"host", "--members", "3", "--file", f.string(), "--time-limit", "40"});
    run.start(2, {"join", "--members", "3", "--out", (run.dir / "m2").string(), "--time-limit", "40"});
    pid_t cut = run.start(3, {"join", "--members", "3", "--out", (run.dir / "m3").string(), "--time-limit", "40"});
    // Cut instance 3 once the members have met.
    for (int i = 0; i < 1500 && run.output(3).find("barrier: members") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(cut, 0);
    ::kill(cut, SIGKILL);
    std::vector<int> codes = run.wait(50);
    EXPECT_EQ(codes[0], 1) << run.output(1);
    EXPECT_NE(run.output(1).find("message 0x006C0093, code 0x00000008"), std::string::npos) << run.output(1);
    EXPECT_NE(codes[1], -1) << "instance 2 hangs";
}

TEST(AdhocTool, AJoinWithoutAHostGivesUpWithACode) {
    Instances run("alone", 4);
    run.start(2, {"join", "--out", (run.dir / "m").string(), "--time-limit", "2"});
    std::vector<int> codes = run.wait(20);
    EXPECT_EQ(codes[0], 1);
    EXPECT_NE(run.output(2).find("failed: rooms"), std::string::npos) << run.output(2);
}

}  // namespace

namespace {

// qal-usb-host and the program's --usb move 5,000 bytes both ways.
TEST(UsbTool, FiveThousandBytesBothWays) {
    char tmpl[] = "/tmp/qal-usbtool-XXXXXX";
    fs::path dir = ::mkdtemp(tmpl);
    std::string bin = QAL_BINARY_DIR;
    std::vector<char> d(5000);
    for (size_t i = 0; i < d.size(); ++i) d[i] = char(i * 7 + 3);
    std::ofstream(dir / "in.bin", std::ios::binary).write(d.data(), std::streamsize(d.size()));
    std::string sock = (dir / "usb.sock").string();
    std::string common = " --disc " + bin + "/disc --ms " + (dir / "ms").string() + " --usb " + sock;
    for (const char* way : {"send", "receive"}) {
        bool hostSends = std::string(way) == "send";
        std::string hostCmd = bin + "/qal-usb-host " + sock + " " + way + " " +
                              (dir / (hostSends ? "in.bin" : "out.bin")).string() + " > /dev/null &";
        std::string psp = bin + "/qal2010_psp" + common +
                          (hostSends ? " --usb-receive " + (dir / "out.bin").string()
                                     : " --usb-send " + (dir / "in.bin").string()) + " > /dev/null";
        fs::remove(dir / "out.bin");
        ASSERT_EQ(std::system(("timeout 60 sh -c '" + hostCmd + " sleep 0.3; " + psp + "; wait'").c_str()), 0) << way;
        EXPECT_EQ(slurp(dir / "out.bin"), std::string(d.begin(), d.end())) << way;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
