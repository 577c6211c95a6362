// A wireless match with records: two consoles whose saved records already
// know each other pick their sides' clubs and trade the team blocks in the
// set-up (each plays its own pick as user team 371 or 372), play it in the local session, swap
// their exchange records at full time, count the points up (the points each
// owed the other arrive in the points window) and store the other in their
// versus records.
#include "console/types.h"
#include "net_run_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace netrun;

constexpr u32 kHostId = 0x48000001, kGuestId = 0x47000002;

void put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = u8(v >> 8 * i);
}

// The save's records file, laid out by hand: the 1,796-byte profile (id word
// at 172, name at 212), then the versus records (entry count in byte 0, the
// 336-byte entries from 4: state byte at 4, points owed at 324, key at 332).
std::vector<u8> recordsFile(u32 ownId, const char* name, u32 otherId, u32 owed) {
    std::vector<u8> f(1796 + 6724, 0);
    put32(f.data() + 172, ownId);
    std::memcpy(f.data() + 212, name, std::strlen(name));
    u8* versus = f.data() + 1796;
    versus[0] = 1;
    u8* e = versus + 4;
    e[4] = 1;   // kept: not the entry a full table gives up
    put32(e + 324, owed);
    put32(e + 332, otherId);
    return f;
}

void seed(const fs::path& ms, const std::vector<u8>& bytes) {
    const fs::path folder = ms / "PSP" / "SAVEDATA" / "QAL2010DATA";
    fs::create_directories(folder);
    std::ofstream(folder / "RECORDS.BIN", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08x", v);
    return b;
}

TEST(RecordsRun, ARecordsPairSwapsRecordsCountsThePointsAndKeepsEachOther) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    seed(p.dir / "A", recordsFile(kHostId, "HOST1", kGuestId, 40));
    seed(p.dir / "B", recordsFile(kGuestId, "GUEST2", kHostId, 25));
    std::string host, guest;
    setUpScripts(&host, &guest);
    // The side leaders pick their clubs before the team blocks: the host
    // three to the right of the grid's first (its CROSS at 960 would come
    // too early), the guest the third club of the second row.
    const size_t early = host.find("960 cross\n");
    ASSERT_NE(early, std::string::npos);
    host.replace(early, 10, "990 right\n1000 right\n1010 right\n");
    for (std::string* s : {&host, &guest}) {
        *s += "590-610 l\n";   // L held as the Wireless match row is decided: with records
        // through the pages to the menu, with room for a later full time
        for (int f = 3400; f <= 9300; f += 60) *s += std::to_string(f) + " cross\n";
    }
    // each console's run ends once the session is over and the menu is back
    p.consoleArgs = {"--until", "online: session closed", "--until", "menu: sample menu open, 14 rows"};
    ASSERT_TRUE(p.run(host, guest, 9600, {})) << p.hung;
    const std::string logs[2] = {p.log("host.log"), p.log("join.log")};
    std::smatch ft;
    ASSERT_TRUE(std::regex_search(logs[0], ft, std::regex("game: full time: .* (\\d+) - (\\d+) "))) << logs[0];
    const int goals[2] = {std::stoi(ft[1]), std::stoi(ft[2])};
    // One participant: ten a result unit, six for a win with ten a goal,
    // three for a draw, one for a loss. The host plays on the left.
    auto gain = [&](int side) {
        const int own = goals[side], other = goals[1 - side];
        return own > other ? 60 + 10 * std::min(own, 10) : own == other ? 30 : 10;
    };
    const u32 ids[2] = {kHostId, kGuestId}, owedIn[2] = {25, 40};
    const char* names[2] = {"HOST1", "GUEST2"};
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(names[n]);
        const std::string& log = logs[n];
        const int m = gain(n), other = 1 - n;
        size_t at = 0;
        for (const std::string& line :
             {"records: loaded: id " + hex(ids[n]) + ", 1 versus entry", std::string("setup: wireless match with records"),
              std::string("adhoc: team block built: side ") + (n == 0 ? "0" : "1") + " club ",
              std::string("adhoc: team block received: ") + (n == 0 ? "the other side's" : "the host's side's") + " club ",
              std::string("adhoc: user teams 371 372 (clubs "), std::string("setup: the records match goes to the local session"), std::string("online: the match is loaded"),
              std::string("game: full time: "), std::string("online: the match is over"),
              std::string("records: exchange as ") + (n == 0 ? "host" : "member") + " with 1 other, own id " + hex(ids[n]),
              std::string("records: every record is in"),
              "records: exchange done; " + std::to_string(owedIn[n]) + " points received",
              "points: 2 rows shown of 2; own " + std::string(names[n]) + " (" + names[n] + ") 0 +" + std::to_string(m),
              "points: row 1 " + std::string(names[other]) + " (" + names[other] + ") 0 +" + std::to_string(m),
              "points: the points window: " + std::to_string(owedIn[n]) + " points received",
              "points: closed; own " + std::to_string(m + int(owedIn[n])), std::string("online: session closed, flow mode 4"),
              std::string("records: saved: "), "records: versus 0 key " + hex(ids[other]) + " points " + std::to_string(m) + ", "}) {
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        }
        const char* counted = goals[0] == goals[1] ? "0-1-0" : (goals[0] > goals[1]) == (n == 0) ? "1-0-0" : "0-0-1";
        EXPECT_NE(log.find(std::string("records: saved: profile ") + counted + ", first total " + std::to_string(m + int(owedIn[n])) +
                           "; 1 versus entry"),
                  std::string::npos);
        EXPECT_NE(log.find(std::string(", ") + counted + ", 1 meetings"), std::string::npos);
        EXPECT_EQ(log.find("records: dropped"), std::string::npos);
        EXPECT_EQ(log.find("adhoc: team block refused"), std::string::npos);
    }
    // Both consoles play the same user teams, each built from its own side's club.
    for (const char* kind : {"adhoc: user teams ", "setup: network match: ", "game: full time: "})
        EXPECT_EQ(linesOf(logs[0], kind), linesOf(logs[1], kind)) << kind;
    // Side 0's club is the host's own, side 1's the guest's.
    std::smatch built[2];
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(std::regex_search(logs[n], built[n], std::regex("adhoc: team block built: side \\d club (\\d+)")));
    EXPECT_EQ(built[0].str(1), "70");
    EXPECT_EQ(built[1].str(1), "74");
    EXPECT_NE(logs[0].find("adhoc: records club: side 0 club 70"), std::string::npos);
    EXPECT_NE(logs[1].find("adhoc: records club: side 1 club 74"), std::string::npos);
    EXPECT_EQ(linesOf(logs[0], "adhoc: user teams "), std::vector<std::string>{"adhoc: user teams 371 372 (clubs 70 74)"});
    // The session over, the next wireless match is a friendly unless chosen otherwise.
    for (const std::string& log : logs)
        EXPECT_NE(log.find("setup: wireless session over (match option 2 = 0)", log.find("online: session closed")), std::string::npos);
}

}  // namespace
