// The registry (ids, buckets, the look-up cache, a full pool), the aliases and
// what binding sends to the GU, read back from the list words.
#include "texture_test_support.h"

#include "console/gu.h"

#include <map>

using namespace textest;

namespace {

// A header-only record in console memory.
TexImage* rec(u32 id) {
    TexImage* t = txmCreate(nullptr, id, kTexKind5551, 0, 0);
    EXPECT_NE(t, nullptr);
    return t;
}

constexpr u32 kList = 0x09300000;

// The state words a call writes into a list, by command (the last of each).
struct Words {
    std::map<u32, u32> last;
    std::map<u32, int> count;
    int total = 0;
};
template <typename F>
Words listWords(F body) {
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 4096);
    body();
    const int bytes = sceGuFinish();
    Words w;
    for (int i = 0; i < bytes / 4 - 2; ++i) {   // FINISH and END left out
        const u32 word = rdU32(mem::ptr<u8>(kList + u32(i) * 4));
        w.last[word >> 24] = word & 0xFFFFFF;
        w.count[word >> 24]++;
        w.total++;
    }
    return w;
}

}  // namespace

using TexRegistryTest = TextureTest;

TEST_F(TexRegistryTest, RefusalsAndTheFullPool) {
    TexImage* a = rec(42);
    TexImage* b = rec(42);
    EXPECT_EQ(txmRegister(rec(0)), 1);
    EXPECT_EQ(txmRegister(a), 0);
    EXPECT_EQ(txmRegister(b), 1);
    EXPECT_EQ(txmFind(42), a);
    for (u32 id = 1; id < kTexRegistryNodes; ++id) ASSERT_EQ(txmRegister(rec(1000 + id)), 0) << id;
    // The 1537th: refused as such, and not found.
    EXPECT_EQ(txmRegister(rec(5000)), -1);
    EXPECT_EQ(txmFind(5000), nullptr);
    // A freed node is taken again.
    EXPECT_EQ(txmUnregister(a), 0);
    EXPECT_EQ(txmRegister(rec(5000)), 0);
    EXPECT_NE(txmFind(5000), nullptr);
    txmShutdown();
    EXPECT_EQ(txmFind(5000), nullptr);
    EXPECT_EQ(txmFind(1001), nullptr);
    EXPECT_EQ(txmRegister(rec(77)), 0);   // the pool is whole again
}

TEST_F(TexRegistryTest, CacheAndBuckets) {
    TexImage* a = rec(5);
    TexImage* b = rec(5 + 128);
    TexImage* c = rec(5 + 256);
    for (TexImage* t : {a, b, c}) ASSERT_EQ(txmRegister(t), 0);
    EXPECT_EQ(txmFind(5), a);
    EXPECT_EQ(txmFind(133), b);
    EXPECT_EQ(txmFind(261), c);
    EXPECT_EQ(txmFind(5), a);   // from the cache
    // Removal goes by the record's address: another record with the same id removes nothing.
    TexImage* other = rec(133);
    EXPECT_EQ(txmUnregister(other), 0);
    EXPECT_EQ(txmFind(133), b);
    // Removing the cached record empties the cache.
    EXPECT_EQ(txmUnregister(a), 0);
    EXPECT_EQ(txmFind(5), nullptr);
    EXPECT_EQ(txmFind(0), nullptr);
    EXPECT_EQ(txmFind(133), b);   // the middle and the last of a chain
    EXPECT_EQ(txmUnregister(b), 0);
    EXPECT_EQ(txmFind(261), c);
    EXPECT_EQ(txmUnregister(rec(0)), 1);
}

TEST_F(TexRegistryTest, Aliases) {
    u32 t = 0, p = 0;
    txmResolveAlias(7, &t, &p);
    EXPECT_EQ(t, 7u);
    EXPECT_EQ(p, 7u);
    txmSetAlias(7, 9);
    txmResolveAlias(7, &t, &p);
    EXPECT_EQ(t, 9u);
    EXPECT_EQ(p, 9u);
    txmResolveAlias(7, nullptr, &p);   // either output may be left out
    txmSetAlias(7, 0);
    txmResolveAlias(7, &t, &p);
    EXPECT_EQ(t, 7u);
    EXPECT_EQ(p, 7u);
    txmSetAlias(0, 5);
    txmResolveAlias(0, &t, nullptr);
    EXPECT_EQ(t, 0u);

    // An alias standing for itself takes no node: all 256 stay free for others
    // (7 already holds one).
    txmResetAliases();
    for (u32 id = 1; id <= 300; ++id) txmSetAlias(id, id);
    for (u32 id = 1; id <= 256; ++id) txmSetAlias(id, id + 1000);
    txmSetAlias(257, 2000);   // the pools are full: nothing changes
    txmResolveAlias(256, &t, nullptr);
    EXPECT_EQ(t, 1256u);
    txmResolveAlias(1, &t, nullptr);
    EXPECT_EQ(t, 1001u);
    txmResolveAlias(257, &t, nullptr);
    EXPECT_EQ(t, 257u);
    txmResetAliases();
    txmResolveAlias(1, &t, nullptr);
    EXPECT_EQ(t, 1u);

    // Binding through an alias draws the target texture.
    TexImage* target = make(20, kTexKindT8, 8, 8);
    txmRegister(target);
    txmSetAlias(3, 20);
    TexImage* bound = nullptr;
    listWords([&] { bound = gfxBindTextureAlias(3); });
    EXPECT_EQ(bound, target);
    EXPECT_EQ(gfxBindTextureAlias(4), nullptr);
}

TEST_F(TexRegistryTest, BindingSendsLevelsAndPalettes) {
    TexImage* t4 = make(1, kTexKindT4, 32, 32);
    TexImage* t8 = make(2, kTexKindT8, 64, 64, {}, {}, 3);
    TexImage* c16 = make(3, kTexKind5551, 40, 16);
    TexImage* c32 = make(4, kTexKind8888, 48, 32);
    TexImage* dxt = make(5, kTexKindDxt1, 32, 16);
    for (TexImage* t : {t4, t8, c16, c32, dxt}) ASSERT_EQ(txmRegister(t), 0);
    struct Case { u32 id, pal; int clutBlocks; u32 tpsm, levels, tbw0, tbw1; const TexImage* clutFrom; } cases[] = {
        {1, 1, 2, 4, 0, 32, 0, t4},
        {2, 2, 32, 5, 3, 64, 32, t8},
        {2, 1, 2, 5, 3, 64, 32, t4},     // another record's palette: only the 16 entries it has
        {3, 3, 0, 1, 0, 40, 0, nullptr}, // the stored stride, not the power of two
        {4, 4, 0, 3, 0, 48, 0, nullptr},
        {5, 5, 0, 8, 0, 32, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "texture " << c.id << " palette " << c.pal);
        const TexImage* tex = txmFind(c.id);
        Words w = listWords([&] { EXPECT_EQ(gfxBindTexture(c.id, c.pal), tex); });
        EXPECT_EQ(w.last[0xC3], c.tpsm);
        EXPECT_EQ((w.last[0xC2] >> 16) & 7, c.levels);
        EXPECT_EQ(w.last[0xC2] & 1, tex->swizzled);
        EXPECT_EQ(w.last[0xA0], mem::addrOf(txmGetPixels(tex)) & 0xFFFFFF);
        EXPECT_EQ(w.last[0xA8] & 0xFFFF, c.tbw0);
        EXPECT_EQ(w.last[0xB8], u32(tex->heightExp) << 8 | tex->widthExp);
        if (c.levels) {
            EXPECT_EQ(w.last[0xA9] & 0xFFFF, c.tbw1);
            EXPECT_EQ(w.last[0xA1], (mem::addrOf(txmGetPixels(tex)) + 16u * tex->levelTable[0]) & 0xFFFFFF);
            EXPECT_EQ(w.last[0xBB], u32(tex->heightExp - 3) << 8 | u32(tex->widthExp - 3));
        }
        EXPECT_EQ(w.count[0xC4], c.clutBlocks ? 1 : 0);
        if (c.clutBlocks) {
            EXPECT_EQ(w.last[0xC4], u32(c.clutBlocks));
            EXPECT_EQ(w.last[0xB0], mem::addrOf(txmGetClut(c.clutFrom)) & 0xFFFFFF);
            EXPECT_EQ(w.last[0xC5] & 3, 3u);
        }
    }
    // An unregistered texture sends nothing, whatever the palette id.
    EXPECT_EQ(listWords([] { EXPECT_EQ(gfxBindTexture(99, 1), nullptr); }).total, 0);
    // An unregistered palette id: the texture's own palette, not the last one loaded.
    Words own = listWords([&] { gfxBindTexture(2, 99); });
    EXPECT_EQ(own.last[0xB0], mem::addrOf(txmGetClut(t8)) & 0xFFFFFF);
    EXPECT_EQ(own.last[0xC4], 32u);
    // A 5551 texture loads no palette even with a palette id.
    EXPECT_EQ(listWords([] { gfxBindTexture(3, 2); }).count[0xC4], 0);
    // Neither record has a palette: an empty one is loaded rather than none.
    TexImage* bare = txmCreateNoClut(nullptr, 6, kTexKindT8, 8, 8);
    txmRegister(bare);
    Words none = listWords([] { gfxBindTexture(6, 6); });
    EXPECT_EQ(none.count[0xC4], 1);
    EXPECT_NE(none.last[0xB0], mem::addrOf(bare) & 0xFFFFFF);
}
