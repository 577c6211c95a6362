// Texture handles, names and texture files made at once, on demand and unloaded.
#include "g2d_rig.h"

#include "gfx2d_writer.h"
#include "runtime/heap.h"
#include "texture_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using TexHandles = g2d::Rig;

// The defaults suit tests that care about the id alone. A record belongs to its maker until
// txhAcquire returns a handle for it.
TexImage* record(u32 id, int w = 16, int h = 16) { return txmCreate(nullptr, id, 3, w, h); }

TEST_F(TexHandles, UsesAreCountedOverCreateShareAndRelease) {
    TexHandle* h = txhAcquire(record(21000));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(txhGetUseCount(h), 1);
    EXPECT_NE(txmFind(21000), nullptr);
    // A second record with the same id shares the handle; its owner drops the record.
    TexImage* dup = record(21000);
    // Null here does not mean that nothing happened: the existing handle gains a use, but the
    // second record is not taken over. The caller has to free it, or it would leak.
    EXPECT_EQ(txhAcquire(dup), nullptr);
    memFree(dup);
    EXPECT_EQ(txhGetUseCount(h), 2);
    EXPECT_EQ(txhFind(21000), h);
    // A release returns 0 while uses remain. The one that drops the last use returns 1 and takes
    // both the handle and the registered texture away, after which the id is unknown and releasing
    // it gives 0.
    EXPECT_EQ(txhRelease(h), 0);
    EXPECT_EQ(txhGetUseCount(h), 1);
    EXPECT_EQ(txhReleaseById(21000), 1);
    EXPECT_EQ(txhFind(21000), nullptr);
    EXPECT_EQ(txmFind(21000), nullptr);
    EXPECT_EQ(txhReleaseById(21000), 0);
    EXPECT_EQ(txhGetWidth(nullptr), 0);
    TexHandle* k = txhAcquire(record(21001, 32, 8));
    EXPECT_EQ(txhGetWidth(k), 32);
    EXPECT_EQ(txhGetHeight(k), 8);
    EXPECT_EQ(txhGetPixelKind(k), 3);
    EXPECT_EQ(txhGetPaletteKind(k), 0);
    txhRelease(k);
}

TEST_F(TexHandles, NamesFromTheTableComeBeforeTheStaticLists) {
    EXPECT_EQ(txhIdByName("mn_parts"), 20047u);
    // The top bit of the id is not part of what a lookup returns: the name yields plain 30001, and
    // the entry is removed by that number too.
    EXPECT_EQ(txhAddName(0x80000000u | 30001, "mn_parts"), 1);
    EXPECT_EQ(txhIdByName("mn_parts"), 30001u);
    txhRemoveName(30001);
    EXPECT_EQ(txhIdByName("mn_parts"), 20047u);
    EXPECT_EQ(txhIdByName("no such name"), 0u);
    EXPECT_EQ(txhFindName(nullptr), nullptr);
    // A full table refuses more names.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(txhAddName(u32(i + 1), "n"), 1);
    EXPECT_EQ(txhAddName(999, "n"), 0);
}

TEST_F(TexHandles, TheBuiltInListNamesEveryMenuIdOnce) {
    const TexNameEntry* l = txhBuiltinNameList();
    std::vector<std::string> seen;
    u32 n = 0;
    // A null name ends the list, and ids follow the position without gaps. With 953 names the last
    // id is 20952, which is why 20953 has no name below.
    for (; l[n].name; ++n) {
        EXPECT_EQ(l[n].id, 20000 + n);
        seen.push_back(l[n].name);
    }
    EXPECT_EQ(n, 953u);
    // Sorting puts equal names side by side, the only place where adjacent_find can see them.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_STREQ(txhBuiltinName(20047), "mn_parts");
    EXPECT_EQ(txhBuiltinName(20953), nullptr);
}

// ---- texture files

void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }

std::vector<u8> textureRecord(u32 id, u16 colour) {
    texw::Record r;
    r.id = id;
    r.kind = texw::k5551;
    r.w = r.h = 16;
    r.levels.push_back(std::vector<u8>(16 * 16 * 2));
    // Each pixel is two bytes, low byte first: 0x801f is stored as 0x1f, 0x80.
    for (size_t i = 0; i < r.levels[0].size(); i += 2) {
        r.levels[0][i] = u8(colour);
        r.levels[0][i + 1] = u8(colour >> 8);
    }
    return texw::recordBytes(r);
}

// A file laid down by hand: header, block table, name table, names, then
// stored packed blocks (32-byte header: method 0, sizes at 4 and 8).
std::vector<u8> handMadeFile(const std::vector<std::pair<std::vector<u8>, std::string>>& members) {
    const u32 n = u32(members.size());
    // Twelve header bytes, then four bytes per member in each of two tables. For two members the
    // block table is at 12, the name table at 20 and the first name at 28.
    std::vector<u8> b(12 + 8 * n, 0);
    put32(b, 0, 0xffffff00u | n);   // only the low byte counts
    put32(b, 4, 12 + 4 * n);
    put32(b, 8, 12);
    for (u32 i = 0; i < n; ++i) {
        // The offset is the current end of the file, so it has to be stored before the name is
        // appended.
        put32(b, 12 + 4 * n + 4 * i, u32(b.size()));
        for (char c : members[i].second) b.push_back(u8(c));
        b.push_back(0);
    }
    for (u32 i = 0; i < n; ++i) {
        while (b.size() % 16) b.push_back(0);
        // Taken after the padding, so the table points at the 16-byte aligned block header. With
        // "alpha" and "beta" the names end at 39 and the first block starts at 48.
        put32(b, 12 + 4 * i, u32(b.size()));
        const auto& rec = members[i].first;
        std::vector<u8> h(32, 0);
        // The payload is stored as it is, so both sizes are equal; the zeroed first word selects
        // method 0.
        put32(h, 4, u32(rec.size()));
        put32(h, 8, u32(rec.size()));
        b.insert(b.end(), h.begin(), h.end());
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

// Imitates a finished load from heap 1. The block goes to the handler under test, which frees it
// or keeps it as the file's image, so callers do not free it. The first four bytes of callerData
// carry the heap number.
FileLoadResult loaded(u32 fileId, const std::vector<u8>& bytes) {
    FileLoadResult r{};
    void* block = memAlloc(1, u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    r.fileId = fileId;
    r.data = mem::addrOf(block);
    r.size = u32(bytes.size());
    const u32 heap = 1;
    std::memcpy(r.callerData, &heap, 4);
    return r;
}

TEST_F(TexHandles, AFileMadeAtOnceRegistersItsTexturesAndNamesAndUnloadsThem) {
    const auto bytes = handMadeFile({{textureRecord(21100, 0x801f), "alpha"}, {textureRecord(21101, 0xfc00), "beta"}});
    const FileLoadResult r = loaded(0x10500, bytes);
    // Counted while the loaded image is still allocated. The handler frees that image, so a
    // complete unload ends one below this number.
    const s32 liveBefore = memGetLiveCount(1);
    txhFileOnLoaded(&r);
    TexFile* f = txhFileFind(0x10500);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 2);
    EXPECT_EQ(f->image, nullptr);   // the file image is freed
    EXPECT_EQ(f->ids[1], 21101u);
    EXPECT_NE(txmFind(21100), nullptr);
    EXPECT_EQ(txhIdByName("beta"), 21101u);
    EXPECT_EQ(txhGetUseCount(txhFind(21101)), 1);
    txhFileUnload(0x10500);
    EXPECT_EQ(txhFileFind(0x10500), nullptr);
    EXPECT_EQ(txmFind(21100), nullptr);
    EXPECT_EQ(txhIdByName("beta"), 0u);
    EXPECT_EQ(memGetLiveCount(1), liveBefore - 1);   // everything but the freed image is back
    // A second unload of the same file finds nothing and must simply return.
    txhFileUnload(0x10500);
}

TEST_F(TexHandles, AKeptFileCreatesByTheIdsItsNamesAlreadyHave) {
    // The names are built-in names; the records carry the same ids.
    const auto bytes = handMadeFile({{textureRecord(20047, 0x801f), "mn_parts"}, {textureRecord(20049, 0x83e0), "nl_icon"},
                                     {textureRecord(21200, 0xfc00), "unknown"}});
    const FileLoadResult r = loaded(0x10501, bytes);
    // Keeping the file creates no textures yet. Ids are looked up by name at this point, so
    // "unknown" gets 0 although its record carries 21200.
    txhFileOnLoadedKeep(&r);
    TexFile* f = txhFileFind(0x10501);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->image, nullptr);
    EXPECT_EQ(f->ids[0], 20047u);
    EXPECT_EQ(f->ids[2], 0u);
    EXPECT_EQ(txmFind(20047), nullptr);
    // The order matters: 20049 is made once and refused while it exists. 21200 is refused because
    // its name gave no id.
    struct { u32 id; int made; } cases[] = {{20049, 1}, {20049, 0}, {21200, 0}, {20047, 1}};
    for (auto c : cases) EXPECT_EQ(txhFileCreateOne(f, c.id, 1), c.made) << c.id;
    EXPECT_NE(txmFind(20049), nullptr);
    EXPECT_EQ(txhFileReleaseOne(f, 20049), 1);
    EXPECT_EQ(txhFileReleaseOne(f, 20049), 0);
    EXPECT_EQ(txmFind(20049), nullptr);
    // Creating again after a release works because the packed image is still held. The unload then
    // has to remove both textures made on demand.
    EXPECT_EQ(txhFileCreateOne(f, 20049, 1), 1);
    txhFileUnload(0x10501);
    EXPECT_EQ(txmFind(20047), nullptr);
    EXPECT_EQ(txmFind(20049), nullptr);
}

TEST_F(TexHandles, OurWriterAndTheHandMadeLayoutAgree) {
    const auto rec = textureRecord(21300, 0x801f);
    const auto mine = handMadeFile({{rec, "gamma"}});
    const auto theirs = g2dw::textureFile({{rec, "gamma", false}});
    EXPECT_EQ(txhFileCheck(theirs.data(), u32(theirs.size())), 1);
    EXPECT_EQ(txhFileCheck(mine.data(), u32(mine.size())), 1);
    // The flag is set this time, so the load goes through a form of the writer's output that the
    // checks above did not cover.
    const FileLoadResult r = loaded(0x10502, g2dw::textureFile({{rec, "gamma", true}}));
    txhFileOnLoaded(&r);
    EXPECT_NE(txmFind(21300), nullptr);
    txhFileUnload(0x10502);
}

TEST_F(TexHandles, DamagedFilesAreRefusedWhole) {
    const auto good = handMadeFile({{textureRecord(21400, 0x801f), "delta"}});
    // Every case starts from a fresh copy of the good file, so it has one fault. With a single
    // member, the block offset is at 12 and the name offset at 16.
    auto damage = [&](auto fn) {
        std::vector<u8> b = good;
        fn(b);
        return b;
    };
    const std::vector<std::vector<u8>> bad = {
        std::vector<u8>(good.begin(), good.begin() + 8),                  // shorter than the header
        damage([](std::vector<u8>& b) { put32(b, 0, 40); }),              // more blocks than the table holds
        damage([](std::vector<u8>& b) { put32(b, 8, 0x7ffffff0u); }),     // block table outside
        damage([](std::vector<u8>& b) { put32(b, 12, u32(b.size()) - 8); }),   // block runs past the end
        damage([](std::vector<u8>& b) { b.resize(b.size() - 16); }),      // payload cut short
        damage([](std::vector<u8>& b) { put32(b, 16, u32(b.size())); }),  // name outside
        damage([](std::vector<u8>& b) { put32(b, 16, u32(b.size()) - 1); b.back() = 0x7f; }),   // name without its end
        damage([](std::vector<u8>& b) { put32(b, 4, 12); }),              // name table over the block table
        damage([](std::vector<u8>& b) { put32(b, 16, 8); }),              // a name inside the tables
    };
    int i = 0;
    for (const auto& b : bad) {
        // Separate file ids keep one case from answering for another. The texture id is shared, so
        // one lookup after the loop covers them all.
        const FileLoadResult r = loaded(0x10600 + u32(i), b);
        txhFileOnLoaded(&r);
        EXPECT_EQ(txhFileFind(0x10600 + u32(i)), nullptr) << i;
        ++i;
    }
    EXPECT_EQ(txmFind(21400), nullptr);
    // A result with no data and no size must leave no file entry behind.
    FileLoadResult none{};
    none.fileId = 0x10700;
    txhFileOnLoaded(&none);
    EXPECT_EQ(txhFileFind(0x10700), nullptr);
}

}  // namespace
