// The loader's completion callbacks for texture blocks and texture sets: what
// they register, copy and drop, checked against the loaded size.
#include "texture_test_support.h"

#include "packed_writer.h"
#include "runtime/file_loader.h"

#include <cstring>

using namespace textest;

namespace {

// A loaded block: a heap copy of `bytes`, as the loader hands it over.
FileLoadResult loaded(const std::vector<u8>& bytes, u32 callerWord0 = 0, u32 size = 0) {
    FileLoadResult r{};
    void* b = memAllocAligned(1, 16, u32(bytes.size()));
    std::memcpy(b, bytes.data(), bytes.size());
    wrU32(r.callerData, callerWord0);
    r.fileId = 0x10F01;
    r.data = mem::addrOf(b);
    r.size = size ? size : u32(bytes.size());
    return r;
}

std::vector<u8> bytesOf(const TexImage* t) {
    const u8* p = reinterpret_cast<const u8*>(t);
    return {p, p + t->totalSize};
}

}  // namespace

using TexLoadingTest = TextureTest;

TEST_F(TexLoadingTest, TextureBlocks) {
    TexImage* rec = make(50, kTexKindT8, 8, 8, std::vector<u8>(64, 3), {rgba(1, 2, 3)});
    const std::vector<u8> good = bytesOf(rec);

    FileLoadResult r = loaded(good);
    fileOnTexture(&r);
    EXPECT_EQ(txmFind(50), mem::ptr<TexImage>(r.data));

    // A block shorter than its header says is dropped, not registered.
    std::vector<u8> other = good;
    wrU32(&other[12], 51);
    FileLoadResult cut = loaded(other, 0, u32(other.size()) - 16);
    const s32 live = memGetLiveCount(1);
    fileOnTexture(&cut);
    EXPECT_EQ(txmFind(51), nullptr);
    EXPECT_EQ(memGetLiveCount(1), live - 1);

    // Into an existing record: pixels and palette copied, the loaded block freed.
    TexImage* dst = make(60, kTexKindT8, 8, 8, std::vector<u8>(64, 9), {rgba(7, 7, 7)});
    txmRegister(dst);
    FileLoadResult into = loaded(good, mem::addrOf(dst));
    fileOnTexture(&into);
    EXPECT_EQ(memGetLiveCount(1), live);
    EXPECT_EQ(linearOf(dst), std::vector<u8>(64, 3));
    EXPECT_EQ(clutAt(dst, 0), rgba(1, 2, 3));
    // A damaged block leaves the existing record as it was.
    std::vector<u8> bad = good;
    wrU16(&bad[18], 0xFFF0);   // palette offset past the end
    std::memset(&bad[64], 0x55, 1024 + 64);
    FileLoadResult broken = loaded(bad, mem::addrOf(dst));
    fileOnTexture(&broken);
    EXPECT_EQ(clutAt(dst, 0), rgba(1, 2, 3));
    EXPECT_EQ(linearOf(dst), std::vector<u8>(64, 3));
    EXPECT_EQ(memGetLiveCount(1), live);
}

TEST_F(TexLoadingTest, TextureSets) {
    std::vector<std::vector<u8>> members;
    for (u32 id : {70u, 71u, 72u}) members.push_back(bytesOf(make(id, kTexKindT4, 8, 8)));
    wrU32(&members[1][8], 0x10000);   // its total runs past the block
    packw::RelocBlockWriter w(3);
    for (u32 i = 0; i < 3; ++i) w.add(i, members[i].data(), members[i].size(), 16);
    u32* where = static_cast<u32*>(memAlloc(1, 4));
    FileLoadResult r = loaded(w.finish(), mem::addrOf(where));
    fileOnTextureSet(&r);
    EXPECT_EQ(*where, r.data);
    EXPECT_NE(txmFind(70), nullptr);
    EXPECT_EQ(txmFind(71), nullptr);
    EXPECT_NE(txmFind(72), nullptr);
    EXPECT_EQ(txmFind(70), mem::ptr<TexImage>(r.data + rdU32(w.finish().data() + 8)));
}
