// The save dialog: the files of one save share a generation; a save cut or
// refused at any card operation leaves one whole set of one generation, and
// the reader takes the newest such set under any of the three names.
#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility_savedata.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the save writer and reader against a card folder kept in a temporary directory, then looks
// at the bytes, names and pairs that result. Trailers built by hand here give an independent check
// of the file format, and cards are laid out by hand to imitate cut saves. Faults are armed by
// operation number before a save and must be switched off before the reader runs, because the
// fault setting is global, like the card root and the captured log. The fixture resets all three
// around each test, and tests that loop over rows restore or empty the folder themselves.
constexpr const char* kFolder = "ms0:/PSP/SAVEDATA/TEST";

// Searches every line captured since the last logClearCaptured(), so a test clears the log first
// when an earlier step could have logged the same words.
bool logged(const std::string& part) {
    for (const std::string& l : logCaptured())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Reads the host file directly, past the console's io layer, so the raw bytes including the
// trailer can be compared. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Appends the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// The shift binds tighter than the mask, so each pass keeps one byte.
void le32(std::string& f, u32 v) {
    for (int i = 0; i < 4; ++i) f += char(v >> (8 * i) & 0xff);
}

// The first trailer as an older save wrote it: "QSV1", the payload's size,
// its CRC-32 and the CRC's complement, all little-endian.
std::string withTrailerV1(const std::string& payload) {
    // The checksum covers the payload alone, and there is no generation word, so a file with this
    // trailer reads back as generation 0.
    const u32 crc = u32(crc32(0, reinterpret_cast<const Bytef*>(payload.data()), uInt(payload.size())));
    std::string f = payload + "QSV1";
    for (u32 v : {u32(payload.size()), crc, ~crc}) le32(f, v);
    return f;
}

// The second: "QSV2", size, generation, the CRC-32 of payload and
// generation word, its complement.
std::string withTrailer(const std::string& payload, u32 gen) {
    // The generation is appended to a copy before the checksum is taken, so a changed generation
    // is caught like a changed payload. In the file itself the size sits between the two, so the
    // covered bytes are not one continuous run.
    std::string covered = payload;
    le32(covered, gen);
    const u32 crc = u32(crc32(0, reinterpret_cast<const Bytef*>(covered.data()), uInt(covered.size())));
    std::string f = payload + "QSV2";
    for (u32 v : {u32(payload.size()), gen, crc, ~crc}) le32(f, v);
    return f;
}

// One read of both files in a form that is easy to compare: a and b hold the payloads or "none",
// and whole is 1 when the set read comes from a single generation.
struct Pair {
    std::string a, b;
    u32 gen = 0;
    int whole = 0;
    s32 result = 0;
};

class SaveDialog : public ::testing::Test {
protected:
    fs::path top, dir;
    void SetUp() override {
        mem::init();
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/qal_save_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        top = tmpl;
        // Must name the same place as kFolder once ms0: is mapped to top, or the direct file
        // checks would look at another folder than the save code. The folder itself is not made
        // here; the first put() or save makes it.
        dir = top / "PSP/SAVEDATA/TEST";
        io::reset();
        io::setRoot("ms0:", top.string());
        savedlg::setFault(savedlg::FAULT_OFF, 0);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        savedlg::setFault(savedlg::FAULT_OFF, 0);
        logCapture(false);
        io::reset();
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(top, ec);
    }
    // A always goes before B. The fault tests depend on that order, since operations 1 to 4 belong
    // to A's new file and 5 to 8 to B's.
    s32 save(const std::string& a, const std::string& b, u32* gen = nullptr) {
        const SaveDlgFile files[2] = {{"A.BIN", a.data(), u32(a.size())}, {"B.BIN", b.data(), u32(b.size())}};
        return saveDlgWrite(kFolder, files, 2, gen);
    }
    Pair readPair() {
        Pair p;
        std::string a(64, '\0'), b(64, '\0');
        // 64 is the buffer's capacity, so payloads in these tests must stay shorter than that. The
        // 0 after it is the accepted size of a plain file, which here means that none is accepted.
        SaveDlgSlot s[2] = {{"A.BIN", a.data(), 64, 0, 0, 0, 0, 0}, {"B.BIN", b.data(), 64, 0, 0, 0, 0, 0}};
        SaveDlgSetInfo info{};
        p.result = saveDlgReadSet(kFolder, s, 2, &info);
        // A negative size marks a file with no usable copy; it has to be tested before the cast to
        // size_t, which would turn it into a huge length.
        p.a = s[0].size < 0 ? "none" : a.substr(0, size_t(s[0].size));
        p.b = s[1].size < 0 ? "none" : b.substr(0, size_t(s[1].size));
        p.gen = info.generation;
        p.whole = info.whole;
        return p;
    }
    // Folds payload and error code into one string, so one comparison covers both outcomes. A
    // non-zero plain is the exact size at which a file without a trailer is accepted.
    std::string read(const char* name, u32 plain = 0) {
        std::string buf(64, '\0');
        const s32 n = saveDlgRead(kFolder, name, buf.data(), 64, plain);
        return n < 0 ? "error " + std::to_string(n) : buf.substr(0, size_t(n));
    }
    // Replaces the file's whole content. Only dir is created, so a name with a subfolder needs
    // that subfolder made beforehand.
    void put(const char* name, const std::string& bytes) {
        fs::create_directories(dir);
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Lists the top level only, folders included, and throws if dir does not exist.
    std::set<std::string> names() {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    }
    // The card as a copy, to put back for the next row of a table.
    fs::path keep(const char* as) {
        // The copy lies beside the PSP folder and not inside dir, so neither names() nor a save to
        // kFolder meets it.
        const fs::path to = top / as;
        fs::remove_all(to);
        fs::copy(dir, to, fs::copy_options::recursive);
        return to;
    }
    void restore(const fs::path& from) {
        // Removing first matters: copying over the folder would leave behind any .NEW or .OLD file
        // made since the copy was taken.
        fs::remove_all(dir);
        fs::copy(from, dir, fs::copy_options::recursive);
    }
};

TEST_F(SaveDialog, FilesBuiltByHandReadAndDamagedShortOrForeignFilesAreRefused) {
    put("A.BIN", withTrailer("profile bytes", 7));
    EXPECT_EQ(read("A.BIN"), "profile bytes");
    put("A.BIN", withTrailerV1("first trailer"));
    EXPECT_EQ(read("A.BIN"), "first trailer");
    // The flipped generation byte is 12 from the end, where the last 20 bytes are tag, size,
    // generation, CRC and complement at 4 bytes each. The cut file keeps 20 of 33 bytes: the 13 of
    // the payload and 7 of the trailer.
    struct { const char* what; std::string bytes; } bad[] = {
        {"damaged", [] { std::string f = withTrailer("profile bytes", 2); f[3] ^= 1; return f; }()},
        {"generation flipped", [] { std::string f = withTrailer("profile bytes", 2); f[f.size() - 12] ^= 1; return f; }()},
        {"short", "QSV2"},
        {"foreign", std::string(40, 'x')},
        {"cut", withTrailer("profile bytes", 2).substr(0, 20)},
    };
    for (const auto& c : bad) {
        put("B.BIN", c.bytes);
        logClearCaptured();
        EXPECT_EQ(read("B.BIN"), "error " + std::to_string(SAVEDLG_ERR_DAMAGED)) << c.what;
        EXPECT_TRUE(logged("B.BIN refused")) << c.what;
        EXPECT_EQ(slurp(dir / "B.BIN"), c.bytes) << c.what;   // left on the card as it was
    }
    // a plain file of the one size the caller names is taken, marked unchecked
    put("B.BIN", "plain");
    std::string buf(64, '\0');
    // The 5 matches the length of "plain". The read with 6 further down refuses the same file, so
    // the size must match exactly and is not an upper limit.
    SaveDlgSlot s{"B.BIN", buf.data(), 64, 5, 0, 0, 0, 0};
    EXPECT_EQ(saveDlgReadSet(kFolder, &s, 1), SAVEDLG_OK);
    EXPECT_EQ(s.size, 5);
    EXPECT_EQ(s.unchecked, 1);
    EXPECT_EQ(s.generation, 0u);
    EXPECT_EQ(read("B.BIN", 6), "error " + std::to_string(SAVEDLG_ERR_DAMAGED));
    EXPECT_EQ(read("NONE.BIN"), "error " + std::to_string(SAVEDLG_ERR_NOT_FOUND));
}

TEST_F(SaveDialog, EachSaveIsOneGenerationAboveTheHighestWholeCopy) {
    u32 gen = 0;
    ASSERT_EQ(save("one a", "one b", &gen), SAVEDLG_OK);
    EXPECT_EQ(gen, 1u);
    // Compares the whole file with the trailer built by hand, so a change of layout in the writer
    // fails here even if its own reader still agrees with it.
    EXPECT_EQ(slurp(dir / "A.BIN"), withTrailer("one a", 1));
    EXPECT_EQ(names(), (std::set<std::string>{"A.BIN", "B.BIN"}));
    // a whole copy of generation 5 left under another name counts
    put("B.BIN.OLD", withTrailer("stray", 5));
    // The highest whole copy is the stray 5, not the 1 in the plain names, so this save becomes 6.
    // Numbering it 2 would let the stray pass for something newer.
    ASSERT_EQ(save("two a", "two b", &gen), SAVEDLG_OK);
    EXPECT_EQ(gen, 6u);
    const Pair p = readPair();
    EXPECT_EQ(p.a + "|" + p.b, "two a|two b");
    EXPECT_EQ(names(), (std::set<std::string>{"A.BIN", "B.BIN"}));
}

// For every card operation of a save (writes, flushes, removes, renames):
// cut there, or refuse it; then cut a second save anywhere.
TEST_F(SaveDialog, ASaveCutOrRefusedAtAnyOperationLeavesOneWholeGeneration) {
    ASSERT_EQ(save("old a", "old b"), SAVEDLG_OK);
    const fs::path before = keep("before");
    ASSERT_EQ(save("new a", "new b"), SAVEDLG_OK);
    // Counted over a card with two plain files and no leftovers, which is also what
    // restore(before) gives each row, so operation n means the same step every time.
    const s64 ops = savedlg::lastOperations();
    // two files of four operations each (open, payload, trailer, flush),
    // then a remove and a rename each
    ASSERT_EQ(ops, 12);
    // Operation 8 is the flush of B's new file, the point at which both new files are complete.
    // Before it the old pair must win, after it the new one.
    constexpr s64 kLastFlush = 8;
    for (int kind : {savedlg::FAULT_CUT, savedlg::FAULT_FAIL}) {
        for (s64 n = 1; n <= ops; ++n) {
            const std::string row = std::string(kind == savedlg::FAULT_CUT ? "cut" : "refused") + " at " + std::to_string(n);
            restore(before);
            savedlg::setFault(kind, n);
            const s32 r = save("new a", "new b");
            // Switched off before reading, so the fault acts on the save alone.
            savedlg::setFault(savedlg::FAULT_OFF, 0);
            const Pair p = readPair();
            ASSERT_EQ(p.result, SAVEDLG_OK) << row;
            EXPECT_EQ(p.whole, 1) << row;
            // A refused flush at 8 counts as a failed save, so the old pair stays. A cut at
            // exactly 8 falls in neither branch: either generation may be read, as long as it is
            // whole. The old pair is generation 1 and the new one 2.
            if (n < kLastFlush || (kind == savedlg::FAULT_FAIL && n == kLastFlush)) {
                EXPECT_EQ(p.a + "|" + p.b + "|" + std::to_string(p.gen), "old a|old b|1") << row;
                EXPECT_NE(r, SAVEDLG_OK) << row;
            } else if (n > kLastFlush) {
                EXPECT_EQ(p.a + "|" + p.b + "|" + std::to_string(p.gen), "new a|new b|2") << row;
                if (kind == savedlg::FAULT_FAIL) {
                    EXPECT_EQ(r, SAVEDLG_OK) << row;   // the card holds the new save
                }
            }
            // A save that reports failure while the machine keeps running must also clear away its
            // own .NEW files. A cut leaves them, so it is not held to this.
            if (kind == savedlg::FAULT_FAIL && r != SAVEDLG_OK) {
                EXPECT_EQ(names(), (std::set<std::string>{"A.BIN", "B.BIN"})) << row;
            }
            if (kind != savedlg::FAULT_CUT) continue;
            // the card as the cut left it: a second save cut anywhere gives
            // the same generation or its own, never an older one
            const fs::path cut = keep("cut");
            // Goes past the 12 operations of a save on a tidy card, since a card left by a cut can
            // need extra removals first.
            for (s64 m = 1; m <= 16; ++m) {
                restore(cut);
                savedlg::setFault(savedlg::FAULT_CUT, m);
                save("third a", "third b");
                savedlg::setFault(savedlg::FAULT_OFF, 0);
                const Pair q = readPair();
                const std::string row2 = row + ", second cut at " + std::to_string(m);
                ASSERT_EQ(q.result, SAVEDLG_OK) << row2;
                EXPECT_EQ(q.whole, 1) << row2;
                EXPECT_GE(q.gen, p.gen) << row2;
                // An unchanged generation must also mean unchanged content; otherwise two
                // different saves would share one number and the reader could mix them.
                if (q.gen == p.gen) {
                    EXPECT_EQ(q.a + "|" + q.b, p.a + "|" + p.b) << row2;
                } else {
                    EXPECT_EQ(q.a + "|" + q.b, "third a|third b") << row2;
                }
            }
            // and a whole save after it tidies the card to the plain names,
            // above every whole copy the cut left
            restore(cut);
            u32 gen = 0;
            EXPECT_EQ(save("last a", "last b", &gen), SAVEDLG_OK) << row;
            EXPECT_GT(gen, p.gen) << row;
            EXPECT_EQ(readPair().a, "last a") << row;
            EXPECT_EQ(names(), (std::set<std::string>{"A.BIN", "B.BIN"})) << row;
        }
    }
}

TEST_F(SaveDialog, TheReaderTakesTheNewestWholeGenerationUnderAnyName) {
    // Each row lays out a card by hand and gives the pair and generation expected. In the half
    // renamed row, reading plain names only would mix a4 with b3; generation 4 is the one both
    // files have. In the last row B has no copy under any name, which does not stop the set from
    // counting as whole.
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        const char* want;   // a|b|generation
    } rows[] = {
        {"only X.OLD", {{"A.BIN.OLD", withTrailer("a3", 3)}, {"B.BIN.OLD", withTrailer("b3", 3)}}, "a3|b3|3"},
        {"only a whole X.NEW", {{"A.BIN.NEW", withTrailer("a4", 4)}, {"B.BIN.NEW", withTrailer("b4", 4)}}, "a4|b4|4"},
        {"a short X.NEW beside X",
         {{"A.BIN", withTrailer("a3", 3)}, {"A.BIN.NEW", withTrailer("a4", 4)}, {"B.BIN", withTrailer("b3", 3)},
          {"B.BIN.NEW", withTrailer("b4", 4).substr(0, 9)}},
         "a3|b3|3"},
        {"the new pair half renamed",
         {{"A.BIN", withTrailer("a4", 4)}, {"B.BIN", withTrailer("b3", 3)}, {"B.BIN.NEW", withTrailer("b4", 4)}},
         "a4|b4|4"},
        {"a file of no copy at all", {{"A.BIN.NEW", withTrailer("a2", 2)}, {"A.BIN", withTrailer("a1", 1)}}, "a2|none|2"},
    };
    for (const Row& r : rows) {
        fs::remove_all(dir);
        for (const auto& [name, bytes] : r.files) put(name, bytes);
        const Pair p = readPair();
        EXPECT_EQ(p.a + "|" + p.b + "|" + std::to_string(p.gen), r.want) << r.what;
        EXPECT_EQ(p.whole, 1) << r.what;
    }
    // damage leaving no generation in common: each file's newest whole copy
    fs::remove_all(dir);
    // A has only generation 5 and B only 4, so no choice gives a matching pair. The reader still
    // returns data, but whole is 0 and the log says so.
    put("A.BIN", withTrailer("a5", 5));
    put("B.BIN", withTrailer("b4", 4));
    logClearCaptured();
    const Pair p = readPair();
    EXPECT_EQ(p.a + "|" + p.b, "a5|b4");
    EXPECT_EQ(p.whole, 0);
    EXPECT_TRUE(logged("no generation is whole in every file"));
    // a folder in the way is never read and is named
    fs::remove_all(dir);
    put("A.BIN.NEW", withTrailer("a2", 2));
    fs::create_directories(dir / "A.BIN");
    put("B.BIN", withTrailer("b2", 2));
    logClearCaptured();
    EXPECT_EQ(readPair().a, "a2");
    EXPECT_TRUE(logged("A.BIN refused: a folder"));
    EXPECT_EQ(saveDlgExists(kFolder, "A.BIN"), 1);   // under its .NEW name
}

// Cards left mid-save by the older build: every copy is of generation 0,
// written A.NEW, B.NEW, then per file: remove X.OLD, X -> X.OLD, X.NEW -> X,
// remove X.OLD.
TEST_F(SaveDialog, OlderCardsLeftMidSaveGiveOneWholePairOfOneSave) {
    // No generation tells these copies apart, so the reader has to choose by which names are
    // present and whole.
    const std::string oa = withTrailerV1("old a"), ob = withTrailerV1("old b"), na = withTrailerV1("new a"),
                      nb = withTrailerV1("new b");
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        bool isNew;
    } rows[] = {
        {"during B.NEW's write", {{"A.BIN", oa}, {"A.BIN.NEW", na}, {"B.BIN", ob}, {"B.BIN.NEW", nb.substr(0, 7)}}, false},
        {"both .NEW whole", {{"A.BIN", oa}, {"A.BIN.NEW", na}, {"B.BIN", ob}, {"B.BIN.NEW", nb}}, true},
        {"A moved to A.OLD", {{"A.BIN.OLD", oa}, {"A.BIN.NEW", na}, {"B.BIN", ob}, {"B.BIN.NEW", nb}}, true},
        {"A.NEW renamed", {{"A.BIN.OLD", oa}, {"A.BIN", na}, {"B.BIN", ob}, {"B.BIN.NEW", nb}}, true},
        {"A.OLD removed", {{"A.BIN", na}, {"B.BIN", ob}, {"B.BIN.NEW", nb}}, true},
        {"B moved to B.OLD", {{"A.BIN", na}, {"B.BIN.OLD", ob}, {"B.BIN.NEW", nb}}, true},
        {"B.NEW renamed", {{"A.BIN", na}, {"B.BIN.OLD", ob}, {"B.BIN", nb}}, true},
        {"B.OLD removed", {{"A.BIN", na}, {"B.BIN", nb}}, true},
        {"B.OLD a folder", {{"A.BIN", na}, {"B.BIN", ob}, {"B.BIN.NEW", nb}}, true},
    };
    for (const Row& r : rows) {
        fs::remove_all(dir);
        for (const auto& [name, bytes] : r.files) put(name, bytes);
        // The row is recognised by its text, so renaming it would silently drop the folder. The
        // file inside keeps the folder from being empty, because an empty one would simply be
        // removed by a save.
        if (std::string(r.what) == "B.OLD a folder") {
            fs::create_directories(dir / "B.BIN.OLD");
            put("B.BIN.OLD/x", "x");
        }
        const Pair p = readPair();
        EXPECT_EQ(p.a + "|" + p.b, r.isNew ? "new a|new b" : "old a|old b") << r.what;
        EXPECT_EQ(p.gen, 0u) << r.what;
        // a save from here cut at each step of its tidy keeps that pair
        const fs::path card = keep("card");
        for (s64 m = 1; m <= 4; ++m) {
            restore(card);
            savedlg::setFault(savedlg::FAULT_CUT, m);
            save("x", "y");
            savedlg::setFault(savedlg::FAULT_OFF, 0);
            const Pair q = readPair();
            // A completed save on these cards gets a generation above 0, so 0 means that the older
            // pair was read, and it must be the same pair as before the cut.
            if (q.gen == 0) {
                EXPECT_EQ(q.a + "|" + q.b, p.a + "|" + p.b) << r.what << ", cut at " << m;
            }
        }
    }
}

TEST_F(SaveDialog, WhatTheSaveCannotReplaceIsNamedAndNothingIsWritten) {
    ASSERT_EQ(save("old a", "old b"), SAVEDLG_OK);
    fs::create_directories(dir / "B.BIN.OLD");
    put("B.BIN.OLD/inside", "x");
    logClearCaptured();
    EXPECT_EQ(save("new a", "new b"), SAVEDLG_ERR_BLOCKED);
    EXPECT_TRUE(logged("B.BIN.OLD could not be removed (a folder, not a file); nothing written"));
    EXPECT_EQ(readPair().a + "|" + readPair().b, "old a|old b");
    // A comes first in the write order, so its missing .NEW shows that the obstacle at B was found
    // before any new file was begun.
    EXPECT_FALSE(fs::exists(dir / "A.BIN.NEW"));
    // an empty folder in the way is simply removed
    fs::remove(dir / "B.BIN.OLD/inside");
    EXPECT_EQ(save("new a", "new b"), SAVEDLG_OK);
    EXPECT_EQ(names(), (std::set<std::string>{"A.BIN", "B.BIN"}));
}

TEST_F(SaveDialog, RoomIsCheckedAfterTheTidyAndRefusalsLeaveTheCard) {
    ASSERT_EQ(save("old a", "old b"), SAVEDLG_OK);
    // Too short to hold a trailer and with foreign content, so it cannot be taken for a newer copy
    // of A when the pair is read.
    put("A.BIN.NEW", "leftover of a cut");
    // The locked row has ample space, so only the lock can refuse it. In the other, each payload
    // has 13 bytes; with the 20-byte trailer, two files need 66 and 65 are free. The old files
    // stay until the new ones are complete, so their space cannot be counted on.
    struct { const char* what; bool locked; u64 freeBytes; s32 result; } cases[] = {
        {"write-protected", true, 1ull << 30, SAVEDLG_ERR_PROTECTED},
        {"no room for both new files", false, 2 * (13 + kSaveTrailerSize) - 1, SAVEDLG_ERR_FULL},
    };
    for (const auto& c : cases) {
        io::setCardWriteProtected(c.locked);
        io::setCardSpace(2ull << 30, c.freeBytes);
        EXPECT_EQ(save("new a, longer", "new b, longer"), c.result) << c.what;
        const Pair p = readPair();
        EXPECT_EQ(p.a + "|" + p.b, "old a|old b") << c.what;
        EXPECT_FALSE(fs::exists(dir / "B.BIN.NEW")) << c.what;
    }
    // The same save now goes through on the same card, which shows that the refusals came from the
    // card settings and left nothing that blocks a later save.
    io::setCardWriteProtected(false);
    io::setCardSpace(2ull << 30, 1ull << 20);
    EXPECT_EQ(save("new a, longer", "new b, longer"), SAVEDLG_OK);
    EXPECT_EQ(readPair().a, "new a, longer");
}

TEST_F(SaveDialog, NamesStayInsideTheFolder) {
    const std::string d = "x";
    // The list type is spelled out because string literals and nullptr have no common type to
    // deduce. The names cover a parent folder, a subfolder, a device prefix, an empty name and a
    // null one.
    for (const char* name : std::initializer_list<const char*>{"../A.BIN", "a/b", "ms0:X", "", nullptr}) {
        const SaveDlgFile f{name, d.data(), 1};
        EXPECT_EQ(saveDlgWrite(kFolder, &f, 1), SAVEDLG_ERR_ARG) << (name ? name : "null");
    }
    // This is where "../A.BIN" would land, one level above the save's folder.
    EXPECT_FALSE(fs::exists(top / "PSP/SAVEDATA/A.BIN"));
}

}  // namespace
