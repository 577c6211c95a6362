// The player's network records: versus table, histories, streaks, grade,
// points and the exchange record received from a peer.
#include "console/io.h"
#include "console/log.h"
#include "console/utility_savedata.h"
#include "net/online.h"
#include "net/session_bytes.h"
#include "net/session_records.h"
#include "football/user_record.h"
#include "runtime/sys_utils.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr u32 kOwnId = 0x1234;
const u8 kPeerMac[6] = {2, 0, 0, 0, 0, 9};

struct Records : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        sessInitProfile(nullptr);
        sbWr32(sessProfilePtr() + kSpId, kOwnId);
        std::strcpy(reinterpret_cast<char*>(sessProfilePtr() + kSpName), "HOST1");
        sessBeginVersus();
        sessClearParticipants();
    }
    void TearDown() override {
        urecForget();
        rig::haltConsole();
    }
    // A result head: goals, own side code, results on goals and with extra goals.
    static void setResult(u8 g0, u8 g1, u32 ownCode) {
        u8* r = sessGetResult();
        std::memset(r, 0, kSessResultSize);
        r[4] = g0;
        r[5] = g1;
        const u32 own = ownCode ? g1 : g0, opp = ownCode ? g0 : g1;
        const u32 res = own > opp ? 0 : own == opp ? 1 : 2;
        sbWr32(r + 8, res << 20 | ownCode << 23 | res << 25);
    }
    // An exchange record laid out as it travels: flags, statistics, blocks, id, MAC, pairs.
    static std::vector<u8> peerRecord(u32 id, u8 side, bool block) {
        std::vector<u8> x(kSessExchangeSize, 0);
        x[0] = u8(side | (block ? 2 : 0) | 2 << 2 | 1 << 4);   // grade 2, sub-grade 1
        x[16] = 'P';                                             // the 124-byte block
        sbWr32(x.data() + 140, 77);                              // its word
        sbWr32(x.data() + 144, id);
        std::memcpy(x.data() + 148, kPeerMac, 6);
        std::memcpy(x.data() + 156, "GUEST2", 6);                // the 52-byte block
        return x;
    }
};

TEST_F(Records, ATwentyFirstOpponentIsRefusedUnlessAnEntryMayBeReplaced) {
    for (u32 n = 0; n < kSessVersusMax; ++n) {
        std::vector<u8> x = peerRecord(100 + n, 1, false);
        ASSERT_EQ(sessUpdateVersus(x.data()), 1);
        sessVersusEntry(n)[kSvFlags] |= 1;   // kept
    }
    EXPECT_EQ(sessVersusCount(), 20u);
    std::vector<u8> late = peerRecord(500, 1, false);
    EXPECT_EQ(sessUpdateVersus(late.data()), 0);
    EXPECT_EQ(sessFindVersus(500), -1);
    sessVersusEntry(3)[kSvFlags] &= ~3;   // this one may go
    EXPECT_EQ(sessUpdateVersus(late.data()), 1);
    EXPECT_EQ(sessVersusCount(), 20u);
    EXPECT_EQ(sessFindVersus(103), -1);
    EXPECT_EQ(sessFindVersus(500), 19);   // appended at the end
    EXPECT_EQ(sessFindVersus(104), 3);    // the later ones moved down
}

TEST_F(Records, AnOwnRecordChangesNothing) {
    std::vector<u8> x = peerRecord(kOwnId, 1, true);
    EXPECT_EQ(sessUpdateVersus(x.data()), 0);
    EXPECT_EQ(sessVersusCount(), 0u);
}

TEST_F(Records, TheEleventhResultDropsTheOldest) {
    std::vector<u8> x = peerRecord(100, 1, false);
    ASSERT_EQ(sessUpdateVersus(x.data()), 1);
    for (u8 k = 0; k < 11; ++k) {
        setResult(k, 0, 0);
        sessCountResult(0, sessGetResult());
    }
    const u8* e = sessVersusEntry(0);
    EXPECT_EQ(e[kSvFlags2] >> 3, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(e[kSvHistory + 12 * i + 4], i + 1) << i;   // oldest first
    EXPECT_EQ(sbRd32(e + kSvWins), 10u);
    EXPECT_EQ(sbRd32(e + kSvDraws), 1u);
    EXPECT_EQ(sbRd32(e + kSvGoalsFor), 55u);
}

TEST_F(Records, AGoallessDrawResetsWinAndScoringStreaksAndExtendsTheCleanSheet) {
    std::vector<u8> x = peerRecord(100, 1, false);
    setResult(2, 0, 0);
    sessUpdateStreaks(x.data());
    setResult(0, 0, 0);
    sessUpdateStreaks(x.data());
    const u8* p = sessProfilePtr();
    const u8* win = p + kSpStreaks, *score = win + kSpStreakSize, *clean = score + kSpStreakSize;
    EXPECT_EQ(sbRd32(win), 0u);
    EXPECT_EQ(sbRd32(win + 4), 1u);   // the best stays
    EXPECT_EQ(sbRd32(score), 0u);
    EXPECT_EQ(sbRd32(clean), 2u);
    EXPECT_EQ(sbRd16(clean + 8) & 31, 2);
    EXPECT_EQ(std::memcmp(clean + 12 + 28 + 15, "GUEST2", 6), 0);
}

TEST_F(Records, TheStreakNameIsCutOnWholeCharactersWithinTwelveBytes) {
    struct Case {
        const char* name;
        const char* kept;
    };
    const Case cases[] = {
        {"ABCDEFGHIJK\xc3\xa9", "ABCDEFGHIJK"},          // the 12th byte starts a two-byte character
        {"ABCDEFGHIJ\xe2\x82\xac", "ABCDEFGHIJ"},       // a three-byte one crosses the cut
        {"ABCDEFGHIJ\xc3\xa9Z", "ABCDEFGHIJ\xc3\xa9"}, // one that ends on the 12th byte stays
    };
    for (const Case& c : cases) {
        sessInitProfile(nullptr);
        std::vector<u8> x = peerRecord(100, 1, false);
        std::memcpy(x.data() + 156, c.name, std::strlen(c.name));
        setResult(2, 0, 0);
        sessUpdateStreaks(x.data());
        const char* got = reinterpret_cast<const char*>(sessProfilePtr() + kSpStreaks + 12 + 15);
        EXPECT_STREQ(got, c.kept) << c.kept;
    }
}

TEST_F(Records, TheGradeFollowsActivityAndCompletion) {
    struct Case {
        u32 games, minutes, b;
        int code, sub;
    };
    const Case cases[] = {
        {250, 0, 35, 6, 1}, {250, 0, 29, 4, 3}, {250, 0, 14, 2, 3}, {0, 3000, 0, 2, 1}, {49, 0, 100, 0, 0},
    };
    // the user record's matches played (total 0) and play time
    urecAlloc();
    ASSERT_NE(urecProfile(), nullptr);
    for (const Case& c : cases) {
        urecProfile()->stats[0].totals.f[0] = s16(c.games);
        urecProfile()->playSeconds = c.minutes * 60;
        sessComputeGrade(c.b);
        EXPECT_EQ(sessGetGrade(), c.code) << c.games << " " << c.b;
        EXPECT_EQ(sessGetSubGrade(), c.sub) << c.games << " " << c.b;
        EXPECT_EQ(sbRd32(sessProfilePtr() + kSpPacked) >> 3 & 0x1ff, std::min<u32>(c.games, 200));
    }
}

TEST_F(Records, AThreeNilWinOverOneParticipantIsWorthNinety) {
    sessSetParticipantCount(1);
    setResult(3, 0, 0);
    EXPECT_EQ(sessMatchPoints(), 90u);
    setResult(3, 3, 0);
    EXPECT_EQ(sessMatchPoints(), 30u);
    sessSetParticipantCount(3);
    setResult(0, 1, 0);
    EXPECT_EQ(sessMatchPoints(), 20u);
}

TEST_F(Records, AReceivedRecordCountsTheMatchStoresTheBlockAndThePointsOwed) {
    sessSetParticipant(0, kPeerMac, 100, 1);
    sessSetParticipantCount(1);
    onlSessionBegin(0);
    onlSetMatchOption1(1);   // records are carried between consoles
    sessSetOwnSide(0, 2);
    setResult(2, 1, 0);
    u8* own = sessBuildExchange();
    ASSERT_NE(own, nullptr);
    std::vector<u8> x = peerRecord(100, 1, true);
    x[232] = 200;   // more pairs than the record holds: three are read
    sbWr32(x.data() + 208, 40);
    sbWr32(x.data() + 212, kOwnId);
    sbWr32(x.data() + 216, 7);
    sbWr32(x.data() + 220, 999);
    EXPECT_EQ(sessReceiveExchange(x.data()), 1);
    EXPECT_EQ(sessAllReceived(), 1);
    EXPECT_EQ(sessPointsReceived(), 40u);
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpWins), 1u);
    const s32 n = sessFindVersus(100);
    ASSERT_EQ(n, 0);
    const u8* e = sessVersusEntry(0);
    EXPECT_EQ(e[kSvBlock], 'P');
    EXPECT_EQ(sessVersusBlockState(0), 1);
    EXPECT_EQ(sbRd32(e + kSvWord), 77u);
    EXPECT_EQ(e[kSvFlags] >> 4, 2);
    EXPECT_EQ(sbRd32(e + kSvWins), 1u);
    EXPECT_EQ(sessGetDirty(), 1);
    // The same record again, or one from a console not taking part, changes nothing.
    EXPECT_EQ(sessReceiveExchange(x.data()), 1);
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpWins), 1u);
    onlSetOnline(0);
}

// Records from a file or a peer are checked field by field: a profile out of
// range is refused whole and leaves the own one as it was; a versus entry out
// of range is dropped and the others move up.
TEST_F(Records, LoadedRecordsAreCheckedBeforeTheyAreTaken) {
    std::vector<u8> p(kSessProfileSize, 0);
    std::strcpy(reinterpret_cast<char*>(p.data() + kSpName), "CARD");
    sbWr32(p.data() + kSpId, 0x99);
    struct { const char* what; u32 at; u32 value; } bad[] = {
        {"wins past 9999", kSpWins, 10000},
        {"a history of 11", kSpPacked, 11u << 27},
        {"201 games", kSpPacked, 201u << 3},
        {"sub-grade 4", kSpPacked, 4},
        {"grade code 3", kSpFlags, 3u << 1},
        {"a best list of 4", kSpBest + 4, 4u << 29},
        {"a streak of 6", kSpStreaks + 8, 6},
        {"a history head of 100 goals", kSpPacked, 1u << 27},
    };
    for (auto c : bad) {
        std::vector<u8> q = p;
        sbWr32(q.data() + c.at, c.value);
        if (c.at == kSpPacked && c.value == 1u << 27) q[kSpHistory + 4] = 100;
        EXPECT_EQ(sessProfileLoad(q.data()), 0) << c.what;
        EXPECT_EQ(sbRd32(sessProfilePtr() + kSpId), kOwnId) << c.what;
    }
    std::vector<u8> unnamed = p;
    std::memset(unnamed.data() + kSpName, 'A', 16);
    EXPECT_EQ(sessProfileLoad(unnamed.data()), 0);
    ASSERT_EQ(sessProfileLoad(p.data()), 1);
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpId), 0x99u);

    std::vector<u8> v(kSessVersusSize, 0);
    v[0] = 4;
    auto entry = [&](u32 n) { return v.data() + 4 + kSessVersusEntrySize * n; };
    for (u32 n = 0; n < 4; ++n) sbWr32(entry(n) + kSvKey, 0x500 + n);
    sbWr32(entry(1) + kSvWins, 10000);        // dropped
    sbWr32(entry(2) + kSvKey, 0x500);         // a key met twice: dropped
    ASSERT_EQ(sessVersusLoad(v.data()), 1);
    EXPECT_EQ(sessVersusCount(), 2u);
    EXPECT_EQ(sessFindVersus(0x503), 1);
    std::vector<u8> many(kSessVersusSize, 0xff);
    EXPECT_EQ(sessVersusLoad(many.data()), 0);   // a count of 31
    EXPECT_EQ(sessVersusCount(), 2u);
}

// RECORDS.BIN laid out by hand: the profile (id at 172), the versus records
// (count byte first) and then the party members' points table: 'P' 'M',
// count, 0, and per member MAC, two zero bytes, points (u32).
struct RecordsFile : Records {
    std::filesystem::path top, folder;
    void SetUp() override {
        Records::SetUp();
        char tmpl[] = "/tmp/qal_records_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        top = tmpl;
        folder = top / "PSP/SAVEDATA/QAL2010DATA";
        std::filesystem::create_directories(folder);
        io::setRoot("ms0:", top.string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
        Records::TearDown();
    }
    static std::vector<u8> file(u32 id, std::initializer_list<std::pair<u8, u32>> members, int count = -1) {
        std::vector<u8> f(kSessProfileSize + kSessVersusSize, 0);
        sbWr32(f.data() + 172, id);
        if (count < -1) return f;   // the older file: no table
        f.insert(f.end(), {'P', 'M', u8(count < 0 ? members.size() : size_t(count)), 0});
        for (const auto& [last, points] : members) {
            const u8 mac[12] = {2, 0, 0, 0, 7, last, 0, 0, u8(points), u8(points >> 8), u8(points >> 16), u8(points >> 24)};
            f.insert(f.end(), mac, mac + 12);
        }
        f.resize(kSessProfileSize + kSessVersusSize + 4 + 8 * 12, 0);
        return f;
    }
    void put(std::vector<u8> bytes, bool trailer) {
        if (trailer) {
            u8 t[kSaveTrailerSize];
            saveDlgTrailer(bytes.data(), u32(bytes.size()), t);
            bytes.insert(bytes.end(), t, t + sizeof t);
        }
        std::ofstream(folder / "RECORDS.BIN", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static const u8* mac(u8 last) {
        static u8 m[6];
        const u8 v[6] = {2, 0, 0, 0, 7, last};
        std::memcpy(m, v, 6);
        return m;
    }
};

TEST_F(RecordsFile, PartyMembersPointsTravelWithTheRecordsAndOlderFilesStillLoad) {
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        bool trailer;
        int loaded;
        u32 id, points5;   // the profile id, member ..:05's points after the load
    };
    const Case cases[] = {
        {"with the table", file(0xA1, {{5, 120}, {6, 45}}), true, 1, 0xA1, 120},
        {"an older file", file(0xA2, {}, -2), false, 1, 0xA2, 0},
        {"an older file with its trailer", file(0xA3, {}, -2), true, 1, 0xA3, 0},
        {"a table counting nine", file(0xA4, {{5, 120}}, 9), true, 1, 0xA4, 0},
        {"a plain file of the new size", file(0xA5, {{5, 120}}), false, 0, 0xA4, 0},
        {"one byte more", [] { auto f = file(0xA6, {{5, 1}}); f.push_back(0); return f; }(), true, 0, 0xA4, 0},
    };
    for (const Case& c : cases) {
        put(c.bytes, c.trailer);
        EXPECT_EQ(sessRecordsLoad(), c.loaded) << c.what;
        EXPECT_EQ(sbRd32(sessProfilePtr() + kSpId), c.id) << c.what;
        if (c.loaded) {
            EXPECT_EQ(u32(sessMemberPoints(mac(5))), c.points5) << c.what;
        }
    }
    put(file(0xA1, {{5, 120}, {6, 45}}), true);
    ASSERT_EQ(sessRecordsLoad(), 1);
    EXPECT_EQ(sessMemberPoints(mac(6)), 45);

    // The latest first; a ninth member takes the place of the one longest unseen.
    sessMemberPointsSet(mac(6), 50);
    for (u8 k = 10; k < 16; ++k) sessMemberPointsSet(mac(k), k);
    EXPECT_EQ(sessMemberPoints(mac(5)), 120);
    sessMemberPointsSet(mac(16), 16);
    EXPECT_EQ(sessMemberPoints(mac(5)), 0);
    EXPECT_EQ(sessMemberPoints(mac(6)), 50);
    ASSERT_EQ(sessRecordsSave(), 1);
    std::ifstream in(folder / "RECORDS.BIN", std::ios::binary);
    const std::vector<u8> saved{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(saved.size(), kSessRecordsFileSize + kSaveTrailerSize);
    const u8* t = saved.data() + kSessProfileSize + kSessVersusSize;
    EXPECT_EQ(std::vector<u8>(t, t + 4), (std::vector<u8>{'P', 'M', 8, 0}));
    EXPECT_EQ(std::vector<u8>(t + 4, t + 16), (std::vector<u8>{2, 0, 0, 0, 7, 16, 0, 0, 16, 0, 0, 0}));
    EXPECT_EQ(t[4 + 12 * 7 + 5], 6);   // member ..:06, the longest unseen
    sessMemberPointsSet(mac(7), 0);
    ASSERT_EQ(sessRecordsLoad(), 1);
    EXPECT_EQ(sessMemberPoints(mac(6)), 50);
    EXPECT_EQ(sessMemberPoints(mac(7)), 0);
}

// Random bytes in either layout (with a valid trailer or none at the older
// size) are refused; the records are not replaced by them and a save writes
// only what was checked.
TEST_F(RecordsFile, RandomBytesInEitherLayoutAreRefused) {
    std::vector<u8> noise(kSessRecordsFileSize);
    u32 x = 0x13d1ae9e;
    for (u8& c : noise) c = u8((x = x * 1103515245u + 12345u) >> 16);
    logCapture(true);
    for (bool older : {true, false}) {
        std::vector<u8> f(noise.begin(), noise.begin() + (older ? kSessRecordsOldSize : kSessRecordsFileSize));
        put(f, !older);
        logClearCaptured();
        EXPECT_EQ(sessRecordsLoad(), 0) << older;
        EXPECT_FALSE(logContains("records: loaded")) << older;
        EXPECT_TRUE(logContains("refused")) << older;
        EXPECT_EQ(sbRd32(sessProfilePtr() + kSpId), kOwnId) << older;
    }
    ASSERT_EQ(sessRecordsSave(), 1);
    ASSERT_EQ(sessRecordsLoad(), 1);
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpId), kOwnId);
    logCapture(false);
}

// A folder or a FIFO in the records' place is never opened: the log names
// it, and the save says it cannot replace it.
TEST_F(RecordsFile, AFolderOrAFifoInTheRecordsPlaceIsNeverRead) {
    logCapture(true);
    for (bool fifo : {false, true}) {
        const auto path = folder / "RECORDS.BIN";
        std::filesystem::remove_all(path);
        if (fifo) ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else std::filesystem::create_directory(path);
        logClearCaptured();
        EXPECT_EQ(sessRecordsLoad(), 0) << fifo;
        EXPECT_TRUE(logContains("RECORDS.BIN is not a file")) << fifo;
        EXPECT_EQ(sessRecordsSave(), 0) << fifo;
        EXPECT_TRUE(logContains("cannot be replaced")) << fifo;
        EXPECT_EQ(std::filesystem::is_fifo(path), fifo);
        EXPECT_EQ(std::filesystem::is_directory(path), !fifo);
    }
    logCapture(false);
}

}  // namespace
