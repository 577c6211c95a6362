/*
 * Checks how the football database hands out the tables of its image, sorts teams into categories,
 * and fills language tables from loaded files. For the last of these, the helpers build a block in
 * host memory, copy it to the console heap and give it to the loader callback or straight to the
 * expander, which unpacks each sub-block into the destination registered for it. Destinations must
 * be registered before the expansion, and a finished load clears them, so cases that share a slot
 * set it again each time.
 */
#include "db_rig.h"

#include "football/database.h"

#include <zlib.h>

#include <vector>

namespace {

using dbrig::Rig;

// A packed sub-block: the 32-byte header (method at 2, stored size at 4,
// unpacked size at 8) and its payload.
std::vector<u8> packed(const std::vector<u8>& data, bool zlib, u32 claimUnpacked = 0) {
    std::vector<u8> payload = data;
    if (zlib) {
        // compressBound gives the worst case; compress2 then writes the real length to n, and the
        // second resize trims to it. Without the trim the stored size in the header would count
        // unused tail bytes.
        uLongf n = compressBound(uLong(data.size()));
        payload.resize(n);
        compress2(payload.data(), &n, data.data(), uLong(data.size()), 6);
        payload.resize(n);
    }
    std::vector<u8> out(32, 0);
    out[2] = zlib ? 1 : 0;
    wrU32(&out[4], u32(payload.size()));
    // A claim of 0 means the true size; a nonzero one makes the header lie about it while the
    // payload stays intact.
    wrU32(&out[8], claimUnpacked ? claimUnpacked : u32(data.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A relocatable block: count at 0, table offset 8 at 4, the table of entry
// offsets, then the sub-blocks (an empty one gets entry 0).
std::vector<u8> relocBlock(const std::vector<std::vector<u8>>& subs) {
    std::vector<u8> b(8 + 4 * subs.size(), 0);
    wrU32(&b[0], u32(subs.size()));
    wrU32(&b[4], 8);
    for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].empty()) continue;
        while (b.size() % 4) b.push_back(0);
        // The offset is taken after padding and before the insert, so it names the sub-block's
        // header on a word boundary. With one sub-block the table ends at 12, which is its entry.
        wrU32(&b[8 + 4 * i], u32(b.size()));
        b.insert(b.end(), subs[i].begin(), subs[i].end());
    }
    return b;
}

class Database : public Rig {
protected:
    // A load result carries a console address, so the bytes must lie in console memory rather than
    // in the vector.
    u8* toConsole(const std::vector<u8>& bytes) {
        u8* p = static_cast<u8*>(memAlloc(1, u32(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
};

TEST_F(Database, SlotsOfTheImageAndTheUserTeamBlocks) {
    // A null argument is a query: it returns the installed image, or null before there is one, and
    // replaces nothing.
    EXPECT_EQ(dbInstallDatabaseFile(nullptr), nullptr);
    u8* img = install();
    EXPECT_EQ(dbInstallDatabaseFile(nullptr), img);
    const struct { u32 slot; u32 offset; } cases[] = {
        {0, 12}, {2, 5320}, {3, 5488}, {4, 7038}, {5, 32988}, {6, 10160}, {7, 652588}, {8, 654313}, {9, 658922},
        {10, 662372}, {11, 757020}, {12, 787572}, {13, 875052}, {14, 745128}, {17, 923704}, {18, 671588}, {19, 5060},
        {22, 651748}, {23, 0}};
    for (auto c : cases) EXPECT_EQ(dbSlot(c.slot), img + c.offset) << c.slot;
    EXPECT_EQ(dbSlot(1), nullptr);
    EXPECT_EQ(dbSlotSize(23), kDbFileSize);
    EXPECT_EQ(dbSlotSize(40), kDbFileSize);
    EXPECT_EQ(dbSlotSize(15), 8356u);

    u8* p = static_cast<u8*>(memAlloc(1, kUserTeamBlockSize));
    EXPECT_EQ(dbSetSlot(p, 15), p);
    EXPECT_EQ(dbUserTeamRecord(371)->dataBlock.get(), p);
    // Null queries here too, so the block set above stays in place.
    EXPECT_EQ(dbSetSlot(nullptr, 15), p);
    EXPECT_EQ(dbSetSlot(p, 24), nullptr);
    EXPECT_EQ(dbUserTeamRecord(370), nullptr);
}

TEST_F(Database, AnImageOfAnotherSizeIsRefusedWithALogLine) {
    logCapture(true);
    EXPECT_EQ(dbImageSizeOk(kDbFileSize, "test"), 1);
    // Captured lines accumulate, so the accepted size has to be checked before the first refusal.
    EXPECT_FALSE(logContains("refused"));
    EXPECT_EQ(dbImageSizeOk(kDbFileSize - 1, "test"), 0);
    EXPECT_TRUE(logContains("refused"));
    EXPECT_EQ(dbImageSizeOk(0, "test"), 0);
}

TEST_F(Database, TeamCategoriesByRange) {
    // The values sit on both sides of the range edges, such as 59 and 60 or 201 and 202, so a
    // limit off by one shows up.
    const struct { u16 team; u8 cat; } cases[] = {
        {59, 0}, {60, 2}, {66, 2}, {67, 3}, {201, 3}, {202, 0}, {241, 0}, {242, 3}, {349, 3}, {350, 0},
        {351, 3}, {357, 3}, {358, 0}, {362, 0}, {363, 3}, {370, 3}, {373, 0}, {0xffff, 0}};
    for (auto c : cases) EXPECT_EQ(dbTeamCategory(c.team), c.cat) << c.team;
    dbUserTeamRecord(371)->baseTeam = 67;
    EXPECT_EQ(dbTeamCategory(371), 3);
    dbUserTeamRecord(371)->baseTeam = 61;
    EXPECT_EQ(dbTeamCategory(371), 2);
    // The base is followed one step and not further: 372 gets 3 from the number 371, although 371
    // itself currently gives 2 through its base 61.
    dbUserTeamRecord(372)->baseTeam = 371;
    EXPECT_EQ(dbTeamCategory(372), 3);
    EXPECT_EQ(dbBaseTeamId(372), 371);
    EXPECT_EQ(dbBaseTeamId(100), 100);
}

TEST_F(Database, TablesAndLanguageData) {
    EXPECT_EQ(dbLangTable(8), nullptr);
    u8* t = static_cast<u8*>(memAlloc(1, 16));
    dbLangTableSet(t, 8);
    dbLangTableSet(t, 22);
    dbLangTableSet(t, 29);
    EXPECT_EQ(dbLangTable(8), t);
    EXPECT_EQ(dbLangTable(22), nullptr);
    EXPECT_EQ(dbLangDataSize(0), 618760u);
    EXPECT_EQ(dbLangDataSize(35), 373u);
    EXPECT_EQ(dbLangDataSize(7), 0u);
    // Slot 7 has no data size above but still has a capacity, 1212 bytes, so the two calls can't
    // stand in for each other.
    EXPECT_EQ(dbLangDataCapacity(7), 202u * 6);
    EXPECT_EQ(dbLangFileId(0, 5), 0x10032u);
    EXPECT_EQ(dbLangFileId(0, 1), 0x287u);
    EXPECT_EQ(dbLangFileId(6, 1), 0x10031u);
    EXPECT_EQ(dbLangOverlayOf(0), 2);
    EXPECT_EQ(dbLangOverlayOf(16), 1);
    EXPECT_EQ(dbLangOverlayOf(19), -1);
}

// File 6 holds sub-blocks 34-39; with only 35's destination set, 35 alone is
// filled and every destination of the file is cleared afterwards.
TEST_F(Database, OneDestinationOfAFileIsExpandedAlone) {
    std::vector<std::vector<u8>> subs(6);
    // k = 1 is sub-block 35: 373 bytes, its exact table size, and zlib-packed because k is odd.
    // Each sub-block has its own fill byte, so 0x41 at both ends proves which one was written.
    for (u32 k = 0; k < 6; ++k) subs[k] = packed(std::vector<u8>(k == 1 ? 373 : 16, u8(0x40 + k)), k % 2 == 1);
    const std::vector<u8> block = relocBlock(subs);
    u8* home = dbTeamHomeStadiumTable();
    u8* style = dbTeamKitStyleTable();
    dbLangDataSetSlot(home, 35);
    FileLoadResult r{};
    r.fileId = 0x10031;
    r.data = mem::addrOf(toConsole(block));
    r.size = u32(block.size());
    dbLangDataLoaded(&r);
    EXPECT_EQ(home[0], 0x41);
    EXPECT_EQ(home[372], 0x41);
    EXPECT_EQ(style[0], 0);
    for (u32 j = 34; j < 40; ++j) EXPECT_EQ(dbLangDataSlot(j), nullptr) << j;
    EXPECT_EQ(dbLangDataFailedFiles(), 0u);
}

TEST_F(Database, ASubBlockLargerThanItsDestinationFailsItsFile) {
    struct Case { const char* what; std::vector<u8> sub; u32 capacity; bool ok; };
    std::vector<u8> damaged = packed(std::vector<u8>(64, 7), true);
    // Byte 40 is 8 bytes into the payload, past the 32-byte header, so the sizes still read
    // correctly and the failure comes from the stream.
    damaged[40] ^= 0xff;
    std::vector<u8> lying = packed(std::vector<u8>(200, 9), false);
    wrU32(&lying[4], 5000);   // a stored size running past the block
    // 32 bytes into 32 is the exact fit and 33 the first overflow. The stream claiming 16 but
    // holding 64 shows that the header's word isn't enough: output must be bounded while
    // inflating. The lying block gets a capacity of 400, more than its 200 bytes, so its stored
    // size alone causes the refusal.
    const Case cases[] = {
        {"fits", packed(std::vector<u8>(32, 5), true), 32, true},
        {"stored, too big", packed(std::vector<u8>(33, 5), false), 32, false},
        {"zlib, too big", packed(std::vector<u8>(33, 5), true), 32, false},
        {"zlib, claims less", packed(std::vector<u8>(64, 5), true, 16), 32, false},
        {"damaged stream", damaged, 64, false},
        {"stored size past the block", lying, 400, false},
    };
    for (const Case& c : cases) {
        dbLangDataClearFailures();
        // Eight guard bytes follow the capacity; a write past the end changes their 0xEE.
        std::vector<u8> dest(c.capacity + 8, 0xEE);
        u8* d = toConsole(dest);
        dbLangDataSetSlotSized(d, 33, c.capacity);
        const std::vector<u8> block = relocBlock({c.sub});
        EXPECT_EQ(dbLangDataExpand(toConsole(block), u32(block.size()), 33, 1), c.ok ? 1 : 0) << c.what;
        for (u32 i = c.capacity; i < c.capacity + 8; ++i) ASSERT_EQ(d[i], 0xEE) << c.what << " wrote past its destination";
        // The shift binds tighter than the mask, so this reads bit 33, the sub-block's own number.
        EXPECT_EQ(dbLangDataFailedSubBlocks() >> 33 & 1, c.ok ? 0u : 1u) << c.what;
    }
    // A header off its word boundary is refused, not read unaligned.
    dbLangDataClearFailures();
    std::vector<u8> block = relocBlock({packed(std::vector<u8>(32, 5), true)});
    // One byte pushed in at 12 moves the header to 13, and the entry is changed to match. The
    // contents equal the case that fits, leaving alignment as the sole reason to fail.
    block.insert(block.begin() + 12, 0);
    wrU32(&block[8], 13);
    std::vector<u8> dest(32, 0xEE);
    dbLangDataSetSlotSized(toConsole(dest), 33, 32);
    EXPECT_EQ(dbLangDataExpand(toConsole(block), u32(block.size()), 33, 1), 0);
    EXPECT_EQ(dbLangDataFailedSubBlocks() >> 33 & 1, 1u);
}

TEST_F(Database, DamagedBlocksAndUnknownFilesChangeNothing) {
    logCapture(true);
    u8 dest[32];
    std::memset(dest, 0xAA, sizeof dest);
    std::vector<u8> block = relocBlock({packed(std::vector<u8>(32, 1), false)});
    struct Case { const char* what; std::vector<u8> bytes; };
    std::vector<u8> badTable = block;
    wrU32(&badTable[4], 4000);
    std::vector<u8> badEntry = block;
    wrU32(&badEntry[8], u32(block.size()) + 64);
    // The whole block is 76 bytes: 12 of table, 32 of header, 32 of payload. Six bytes cut the
    // table offset in half; dropping the last 8 leaves 24 payload bytes where the header states
    // 32.
    const Case cases[] = {
        {"truncated header", std::vector<u8>(block.begin(), block.begin() + 6)},
        {"truncated payload", std::vector<u8>(block.begin(), block.end() - 8)},
        {"table outside", badTable},
        {"entry outside", badEntry},
    };
    for (const Case& c : cases) {
        u8* d = toConsole(std::vector<u8>(dest, dest + 32));
        dbLangDataSetSlotSized(d, 33, 32);
        FileLoadResult r{};
        r.fileId = 0x10038;
        r.data = mem::addrOf(toConsole(c.bytes));
        r.size = u32(c.bytes.size());
        dbLangDataClearFailures();
        dbLangDataLoaded(&r);
        // File id 0x10038 is file 5, which holds sub-block 33, hence bit 5.
        EXPECT_EQ(dbLangDataFailedFiles(), 1u << 5) << c.what;
        for (u32 i = 0; i < 32; ++i) ASSERT_EQ(d[i], 0xAA) << c.what;
        // The destination is cleared after a failed load too, so it must be registered inside the
        // loop.
        EXPECT_EQ(dbLangDataSlot(33), nullptr) << c.what;
    }
    // A load that failed in the loader arrives without data.
    FileLoadResult none{};
    none.fileId = 0x10038;
    dbLangDataClearFailures();
    dbLangDataLoaded(&none);
    EXPECT_EQ(dbLangDataFailedFiles(), 1u << 5);
    // An empty entry is a table this language does not have.
    dbLangDataClearFailures();
    u8* d = toConsole(std::vector<u8>(32, 0xAA));
    dbLangDataSetSlotSized(d, 33, 32);
    // The inner braces are one empty sub-block, giving a count of 1 and an entry of 0. That counts
    // as success and leaves the destination as it was.
    const std::vector<u8> empty = relocBlock({{}});
    EXPECT_EQ(dbLangDataExpand(toConsole(empty), u32(empty.size()), 33, 1), 1);
    EXPECT_EQ(d[0], 0xAA);
}

}  // namespace
