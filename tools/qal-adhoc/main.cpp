// qal-adhoc: runs the ad hoc layers between instances on this machine: rooms,
// join, member list, barrier, a file by bulk and by PTP, the game group.
#include "console/kernel.h"
#include "console/memory.h"
#include "console/netbroker.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_core.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_ptp.h"
#include "net/adhoc_wrap.h"
#include "net/setup_entries.h"
#include "runtime/game_work.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr u16 kPtpPort = 0x5A00;
// About a sixtieth of a second, in microseconds: 60 frames take 1,000,020. Waits counted in
// frames, such as the one before a repeated join, scale with it.
constexpr u64 kFrameUs = 16667;
constexpr s32 kSetupStep = 10;  // past the lobby: a lost member is an error

struct Options {
    bool host = false;
    // The member count includes the host, so 4 means three children. An emu of 0 leaves the
    // library's matching in use.
    int instance = 0, members = 2, emu = 0;
    std::string file, out;
    double timeLimit = 60;
    int portShift = 0;
    bool inet = false;
    std::string broker;
    double idleUntil = 0;
};

// Returns 2 in every case, so a caller can return its result directly; the help path drops that
// value and exits 0. A null reason prints the usage text alone.
int usage(const char* why) {
    if (why) std::fprintf(stderr, "qal-adhoc: %s\n", why);
    std::fprintf(stderr,
                 "usage: qal-adhoc host|join --adhoc N [--members K] [--file F] [--out DIR]\n"
                 "                 [--time-limit SECONDS] [--adhoc-emu 1|2 [--adhoc-inet]] [--port-shift S]\n"
                 "                 [--broker SOCKET] [--idle-until SECONDS]\n"
                 "  host        open a room, take K-1 members, send F to them by bulk and by PTP\n"
                 "  join        join the first room heard, receive the file into DIR\n"
                 "  --adhoc N   this instance (1-8): MAC 02:00:00:00:00:0N on 127.0.0.N\n"
                 "  --members K the group's size with the host (2-8, default 2; above 4: eight-member mode);\n"
                 "              every joiner takes the host's K too (with another K it waits for a group\n"
                 "              that never forms and runs to its time limit)\n"
                 "  --file F    the host's file (at most 25,720 bytes)\n"
                 "  --out DIR   where a member writes bulk.bin and ptp.bin\n"
                 "  --time-limit SECONDS  give up after this long (default 60)\n"
                 "  --adhoc-emu 1|2       the own matching over PDP in place of the library's\n"
                 "  --adhoc-inet          with --adhoc-emu: internet sockets and the access point in place of ad hoc\n"
                 "  --port-shift S        add S to every port (the same for all instances of a run)\n"
                 "  --broker SOCKET       run on qal-netbroker's stepped clock, all traffic through it\n"
                 "                        (without it: the host clock and loopback sockets)\n"
                 "  --idle-until SECONDS  once done, stay in the game group until this virtual time\n"
                 "Times are virtual under the broker, else the host's.\n"
                 "Exits 0 when done, 1 with the message id and code of what failed, 2 on bad options.\n");
    return 2;
}

// Failures use the comma operator: the message goes into err and the expression's value is false.
// Options are read first and the combinations checked afterwards, so their order on the command
// line does not matter.
bool parse(int argc, char** argv, Options& o, std::string& err) {
    if (argc < 2) return err = "host or join first", false;
    std::string role = argv[1];
    if (role != "host" && role != "join") return err = "host or join first", false;
    o.host = role == "host";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it. With none left it returns false, the
        // option's branch is not taken, and the chain falls through to the "unknown or incomplete"
        // error.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        // Stays null for options that hold no number, which switches off the check after the chain
        // for them.
        char* end = nullptr;
        if (a == "--adhoc" && value(v)) o.instance = int(std::strtol(v.c_str(), &end, 10));
        else if (a == "--members" && value(v)) o.members = int(std::strtol(v.c_str(), &end, 10));
        else if (a == "--adhoc-emu" && value(v)) o.emu = int(std::strtol(v.c_str(), &end, 10));
        else if (a == "--time-limit" && value(v)) o.timeLimit = std::strtod(v.c_str(), &end);
        else if (a == "--adhoc-inet") o.inet = true;
        else if (a == "--port-shift" && value(v)) o.portShift = int(std::strtol(v.c_str(), &end, 10));
        else if (a == "--file" && value(v)) o.file = v;
        else if (a == "--out" && value(v)) o.out = v;
        else if (a == "--broker" && value(v)) o.broker = v;
        else if (a == "--idle-until" && value(v)) o.idleUntil = std::strtod(v.c_str(), &end);
        else return err = "unknown or incomplete option " + a, false;
        // strtol and strtod stop at the first character they cannot use: "3x" leaves end at "x"
        // and is refused instead of passing as 3.
        if (end && *end) return err = "bad number for " + a, false;
    }
    if (o.instance < 1 || o.instance > 8) return err = "--adhoc N takes 1-8", false;
    if (o.members < 2 || o.members > 8) return err = "--members takes 2-8", false;
    if (o.emu < 0 || o.emu > 2) return err = "--adhoc-emu takes 1 or 2", false;
    // Written as a negation so that NaN, which strtod accepts, is refused as well.
    if (!(o.timeLimit > 0)) return err = "--time-limit must be above 0", false;
    if (o.inet && !o.emu) return err = "--adhoc-inet runs the own matching: give --adhoc-emu", false;
    if (o.portShift < 0 || o.portShift > 40000) return err = "--port-shift takes 0-40000", false;
    if (o.host && o.file.empty()) return err = "the host needs --file", false;
    if (!o.host && !o.file.empty()) return err = "a member receives: no --file", false;
    if (!o.host && o.out.empty()) return err = "a member needs --out", false;
    return true;
}

Options opt;
// An absolute system time in microseconds, set once the kernel has booted. One limit covers all
// stages together; it does not start again with each wait.
u64 deadline = 0;
s32 tolerated = 0;  // an error code that does not end the run (a member leaving after the last barrier)

// _Exit runs no destructors or exit handlers and need not flush stdio, so the output is flushed by
// hand first.
[[noreturn]] void fail(const char* what, s32 code) {
    u32 msg = mod_adhoc_get_error_message(code);
    std::printf("failed: %s (message 0x%08X, code 0x%08X)\n", what, msg, u32(code));
    std::fflush(stdout);
    std::_Exit(1);
}

// All the program's waiting goes through here: each turn moves the network on once and then sleeps
// for one frame.
void frame() {
    netadhoc::pump();
    sceKernelDelayThread(kFrameUs);
}

// A recorded error fails the run when it has a message to show; the rest
// (a host's bye once the set-up has ended, ...) is cleared.
void checkError(const char* what) {
    if (s32 code = adhocMatchingGetErrorCode()) {
        // With tolerated at 10, code 10 is cleared and the run goes on, while another code that
        // has a message ends it. The resting value 0 matches nothing, as the code is nonzero here.
        if (code != tolerated && mod_adhoc_get_error_message(code)) fail(what, code);
        am_set_error(0, 0, 0, nullptr, "checkError");
    }
    // This second source of errors knows no exceptions: neither the tolerated code nor a missing
    // message lets one pass.
    if (s32 code = adhocCorePollingError()) fail(what, code);
}

// Runs frames until `done` says so; the time limit gives event 8.
void until(const char* what, const std::function<bool()>& done) {
    // The condition is asked before errors and time are looked at. It can therefore clear an
    // expected error before checkError sees it, and a condition already true returns without
    // spending a frame. As it runs once a frame, callers also put one step of sending or receiving
    // into it.
    while (!done()) {
        checkError(what);
        if (sceKernelGetSystemTimeWide() > deadline) fail(what, 8);
        frame();
    }
}

// The format may hold at most one %s. printf ignores a surplus argument, so plain texts work too.
// The flush lets a process reading the output follow each stage as it happens.
void say(const char* fmt, const std::string& s = {}) {
    std::printf(fmt, s.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

std::string hex(const u8* mac) {
    char b[24];
    std::snprintf(b, sizeof b, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return b;
}

void printMembers() {
    int n = adhocMatchingGetClientNum();
    std::string s = "host " + std::string(reinterpret_cast<const char*>(a4p_groupinfo_name(0))) + " " +
                    hex(a4p_groupinfo_host_mac());
    // Names and addresses count differently: name 0 is the host's, so child i has name i + 1 but
    // address i.
    for (int i = 0; i < n; ++i)
        s += ", " + std::string(reinterpret_cast<const char*>(a4p_groupinfo_name(i + 1))) + " " +
             hex(a4p_groupinfo_child_mac(i));
    say("members: %s", s);
}

// Children exclude the host: a group of 4 needs exactly 3, each marked as joined. A count above
// that does not pass either.
bool allJoined(int children) {
    if (adhocMatchingGetClientNum() != children) return false;
    for (int i = 0; i < children; ++i)
        if (!a4p_groupinfo_joined(a4p_groupinfo_get(), i)) return false;
    return true;
}

// The call only starts the connection; the polling finishes it. A negative result ends the run at
// once, 1 means connected, and anything else waits for another frame.
void connectGroup(const char* name) {
    int r = pspcNetAdhocctlConnect(name);
    if (r < 0) fail("connect", r);
    until("connect", [] {
        int c = adhocCorePollingConnect();
        if (c < 0) fail("connect", c);
        return c == 1;
    });
}

// The two sides work in opposite order: the host waits for the check to succeed and then sends its
// sync, while a member sends first and then waits. If both waited first, neither would send.
// Nothing shown here passes the stage name along, so runHost and runJoin must call their barriers
// in the same order.
void barrier(const char* what) {
    if (opt.host) {
        until(what, [] { return adhoc_sync_check() == 1; });
        am_make_sync();
        am_parent_send_begin();
        until(what, [] { return am_parent_sendto_all_child(AMDT_SYNC) == 2; });
    } else {
        am_make_sync();
        // A send that does not go out is tried again next frame. Whatever error it recorded is
        // cleared within the condition, before checkError could end the run over it; the time
        // limit still bounds the attempts.
        until(what, [] { return am_send_data(AMDT_SYNC) == 0 || (am_set_error(0, 0, 0, nullptr, ""), false); });
        until(what, [] { return adhoc_sync_check() == 1; });
    }
    say("barrier: %s", what);
}

// The 32-bit FNV-1a hash: each byte is xored in, then multiplied, with unsigned wrap-around. Equal
// files print equal sums, so the bulk and PTP copies can be compared from the output.
u32 checksum(const std::vector<u8>& d) {
    u32 h = 2166136261u;
    for (u8 c : d) h = (h ^ c) * 16777619u;
    return h;
}

// Writes under a temporary name and renames at the end, so a half-written file does not appear
// under the final name. Closing comes before the test so that an error in the last flush counts
// too.
void writeOut(const std::string& name, const std::vector<u8>& d) {
    std::filesystem::create_directories(opt.out);
    std::string tmp = opt.out + "/." + name + ".part";
    std::ofstream f(tmp, std::ios::binary);
    f.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    f.close();
    if (!f) fail("write the output", -1);
    std::filesystem::rename(tmp, opt.out + "/" + name);
}

// Goes through the stages in step with runJoin: members, bulk, PTP, each closed by a barrier. A
// stage added or moved on one side needs its counterpart on the other, or one of them waits until
// the time limit.
int runHost(std::vector<u8>& file) {
    int children = opt.members - 1;
    mod_adhoc_set_step(kLobbyMainStep);
    u32 mode = opt.members > 4 ? 0x060101 : 0;
    if (int r = adhocMatchingStartMode(mode)) fail("start matching", r);
    adhocMatchingSetOpen(1);
    say("room open: %s", std::string(reinterpret_cast<const char*>(a4p_groupinfo_name(0))));
    // Every frame sends on the member list. Leaving takes all three at once: the full number of
    // children, a settled group and no send still under way.
    until("members", [&] {
        am_parent_send_memberlist();
        return allJoined(children) && am_settle_done() && am_send_is_complete();
    });
    // The last member list goes out to everyone before the barrier.
    am_parent_queue_all();
    am_info.childSending = 254;
    until("members", [] {
        am_parent_send_memberlist();
        return am_send_is_complete() == 1;
    });
    printMembers();
    barrier("members");
    // Raised only after the barrier, when the whole group is known to be complete.
    mod_adhoc_set_step(kSetupStep);

    am_bulk_open();
    if (!am_bulk_send_begin(file.data(), int(file.size()), -1)) fail("bulk", -1);
    int chunks = am_bulk_chunk_count(int(file.size()));
    // One step a frame: 3 is finished, 2 is failure, and other results carry on.
    until("bulk", [] {
        int r = am_bulk_send_step();
        if (r == 2) fail("bulk", -1);
        return r == 3;
    });
    am_bulk_close();
    std::printf("bulk sent: %zu bytes, %d chunks, %d acknowledgements\n", file.size(), chunks, am_bulk_acks_seen());
    barrier("bulk");

    AptConfig c{};
    c.port = kPtpPort;
    c.hostMac = a4p_groupinfo_host_mac();
    for (int i = 0; i < children; ++i) c.memberMac[i] = a4p_groupinfo_child_mac(i);
    c.memberCount = children;
    c.ownNumber = 0;
    c.bufferSize = 8192;
    c.backlog = children;
    apt_init(&c);
    // The call reports the accepted members through n, and the wait ends when all children are
    // there. Sending starts only then.
    until("ptp accept", [&] {
        int n = 0;
        int r = apt_listen_accept(&n);
        if (r < 0) fail("ptp accept", r);
        return n == children;
    });
    apt_set_send(file.data(), int(file.size()));
    until("ptp send", [] {
        int r = apt_send();
        if (r < 0) fail("ptp send", r);
        return r == 1;
    });
    say("ptp sent");
    // A member through the last barrier leaves for the game group while others
    // may still wait for it: its goodbye is no error here.
    tolerated = 10;
    barrier("ptp");
    // The exception covers just the one barrier; the game group stage in main treats the code as
    // usual again.
    tolerated = 0;
    apt_close_all();
    return 0;
}

// The counterpart of runHost, with the same three barriers in the same order. It takes the first
// room heard, joins it, and receives the same file twice, by bulk and by PTP.
int runJoin() {
    mod_adhoc_set_step(3);
    adhocMatchingSetShowAll(0);
    u32 mode = opt.members > 4 ? 0x060101 : 0;
    if (int r = adhocMatchingStartMode(mode)) fail("start matching", r);
    adhocMatchingSetOpen(1);
    until("rooms", [] {
        a4p_roomlist_age();
        return a4p_roomlist_current() != nullptr;
    });
    Room* room = a4p_roomlist_current();
    say("room: %s", room->name);
    // The room's address is set before the target is selected.
    am_set_target_mac(room->mac);
    mod_adhoc_set_step(5);
    if (int r = adhocMatchingSelectTarget(0)) fail("join", r);
    // A host busy with another member's join refuses: ask again a little later.
    int wait = 0;
    until("join", [&] {
        // The refusal is cleared here, inside the condition, because checkError runs right after
        // it in the same turn and would otherwise see it.
        if (adhocMatchingGetErrorCode() == 4 && !adhocMatchingIsEstablished()) {
            am_set_error(0, 0, 0, nullptr, "runJoin");
            // Frames until the next attempt, different for each instance so that members refused
            // together do not ask again together: instance 2 waits 44 frames, about 0.73 seconds,
            // and instance 3 waits 51.
            wait = 30 + 7 * opt.instance;
        }
        // Zero means no attempt is pending. Otherwise one frame is counted off, and reaching zero
        // asks once; a new refusal sets the wait again.
        if (wait > 0 && --wait == 0) adhocMatchingSelectTarget(0);
        return adhocMatchingIsEstablished() == 1;
    });
    mod_adhoc_set_step(kLobbyMainStep);
    say("joined");
    u8 own[6];
    pspcOwnMac(own);
    until("members", [&] {
        if (!am_get_group_changed()) return false;
        // Cleared before the group is read, so that a change arriving later raises it again. If
        // the group is still incomplete, the wait goes on to the next change.
        am_set_group_changed(0);
        // Looked up again at every change, since this member's place is only known from the
        // current group.
        am_child_index = a4p_groupinfo_find_child(a4p_groupinfo_get(), own);
        return adhocMatchingGetClientNum() == opt.members - 1 && allJoined(opt.members - 1);
    });
    printMembers();
    // The transfer is open before the barrier, so the host's size finds it.
    am_bulk_open();
    barrier("members");
    mod_adhoc_set_step(kSetupStep);

    // A size above zero is the sign that the file has arrived, and it also gives the buffer its
    // length.
    until("bulk", [] { return am_bulk_recv_size(0) > 0; });
    std::vector<u8> bulk(size_t(am_bulk_recv_size(0)));
    am_bulk_take(bulk.data(), int(bulk.size()), 0);
    am_bulk_close();
    writeOut("bulk.bin", bulk);
    std::printf("bulk received: %zu bytes, checksum %08x\n", bulk.size(), checksum(bulk));
    barrier("bulk");

    // A member describes only itself, as number 1 of a list of one, whereas the host lists all
    // children and is number 0.
    AptConfig c{};
    c.port = kPtpPort;
    c.hostMac = a4p_groupinfo_host_mac();
    c.memberMac[0] = own;
    c.memberCount = 1;
    c.ownNumber = 1;
    c.bufferSize = 8192;
    apt_init(&c);
    until("ptp connect", [] {
        int r = apt_connect();
        if (r < 0) fail("ptp connect", r);
        return r == 1;
    });
    // The host sends the same file both ways, so the bulk copy's size serves here and no second
    // length is needed.
    std::vector<u8> ptp(bulk.size());
    apt_set_recv(ptp.data(), nullptr, int(ptp.size()));
    until("ptp receive", [] {
        u32 bits = 0;
        int r = apt_recv(&bits);
        return r == 1;
    });
    writeOut("ptp.bin", ptp);
    std::printf("ptp received: %zu bytes, checksum %08x\n", ptp.size(), checksum(ptp));
    barrier("ptp");
    // Closed only after the barrier, which the host answers once its own send has finished.
    apt_close_all();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string err;
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return usage(nullptr), 0;
    if (!parse(argc, argv, opt, err)) return usage(err.c_str());
    std::vector<u8> file;
    if (opt.host) {
        // Read before the network starts, so a wrong path ends the run at once, with no room
        // opened for the members.
        std::ifstream f(opt.file, std::ios::binary);
        if (!f) return std::fprintf(stderr, "qal-adhoc: cannot read %s\n", opt.file.c_str()), 1;
        file.assign(std::istreambuf_iterator<char>(f), {});
        // An empty file is refused because a member waits for a bulk size above zero and would sit
        // there until its time limit.
        if (file.empty() || file.size() > size_t(kBulkMax))
            return std::fprintf(stderr, "qal-adhoc: %s must hold 1 to 25,720 bytes\n", opt.file.c_str()), 1;
    }
    kernel::Config kc;
    kc.realtime = true;
    if (!opt.broker.empty()) {
        // Connected before the kernel boots, because the gate that steps the clock is part of the
        // boot configuration.
        if (!netbroker::connect(opt.broker, opt.instance, "", err))
            return std::fprintf(stderr, "qal-adhoc: %s\n", err.c_str()), 1;
        kc.realtime = false;
        kc.stepGate = netbroker::gate;
    }
    // Memory comes before the kernel, and the kernel before the first look at the clock for the
    // deadline. The instance, port shift and matching choices are all set before adhocCoreInit.
    mem::init();
    mem::reset();
    kernel::boot(kc);
    netadhoc::configure(opt.instance);
    netadhoc::setPortShift(u16(opt.portShift));
    pspcMatchingEmu = opt.emu;
    pspcInetMode = opt.inet ? 1 : 0;
    gwbSetGameMode(16);
    am_role = opt.host ? 1 : 2;
    // Room for 12 characters and the terminator; "Player 8" needs 9 bytes.
    std::snprintf(reinterpret_cast<char*>(sessProfileBytes() + kSpName), 13, "Player %d", opt.instance);   // the profile's name
    // The default of 60 becomes 60,000,000 microseconds from now. It counts up to joining the game
    // group, not for the idle time afterwards.
    deadline = sceKernelGetSystemTimeWide() + u64(opt.timeLimit * 1e6);

    if (adhocCoreInit() < 0) fail("network start", -1);
    connectGroup("LOBBY");
    say("connected: LOBBY");
    int r = opt.host ? runHost(file) : runJoin();
    am_info.adhocmatchingEnd = 1;
    // Does the same checks as until, but takes the connection's step first in every turn.
    while (adhocCoreGameConnectStep() != 1) {
        checkError("game group");
        if (sceKernelGetSystemTimeWide() > deadline) fail("game group", 8);
        frame();
    }
    // The idle time that follows is a point on the system clock, not a length: with 30 given and
    // 12 seconds gone, 18 remain. A time already past, like the default 0, skips it.
    say("game group joined");
    while (sceKernelGetSystemTimeWide() < u64(opt.idleUntil * 1e6)) frame();
    // Taken down from the top: matching first, then the group connection, then the network core.
    adhocMatchingShutdown();
    adhocCoreDisconnect();
    adhocCoreTerm();
    std::printf("dropped: %s\n", netadhoc::dropsText().c_str());
    if (netbroker::active()) std::printf("broker: %s\n", netbroker::countsText().c_str());
    if (netbroker::active())
        std::printf("ended at %llu us of the stepped clock\n", static_cast<unsigned long long>(sceKernelGetSystemTimeWide()));
    std::fflush(stdout);
    // As in fail, nothing is flushed or destroyed on this way out, hence the flush just before.
    std::_Exit(r);
}
