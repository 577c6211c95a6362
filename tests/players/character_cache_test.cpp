// The character caches: kit models, bodies and skins, player models; their
// sharing, replacement and failures, and the rebuild after a lend of the
// volatile memory. The completions are driven directly with packed files.
#include "character_samples.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "packed_writer.h"
#include "players/appearance_steps.h"
#include "players/body_cache.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/shared_data.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"
#include "support/character_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class CharacterCaches : public ::testing::Test {
protected:
    // requests queue and stay there: the tests complete them by hand
    void SetUp() override { rig::bootCharacters(); }
    void TearDown() override { rig::haltCharacters(); }
    // A block in console memory holding the bytes.
    static u8* place(const std::vector<u8>& bytes) {
        u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
    static CharacterRecord* character(u32 index, u32 kind) {
        CharacterRecord* c = chrCreate(index);
        c->kind = kind;
        c->modelState = 1;
        return c;
    }
};

TEST_F(CharacterCaches, ASecondAllocationLeavesThePoolsWhereTheyAre) {
    const u32 top = gfxVolatileTopUsed();
    const u32 kit = mem::addrOf(chrKitModelShared());
    void* vram = gfxVramAlloc(64);
    chrAllocCacheBuffers();
    EXPECT_EQ(gfxVolatileTopUsed(), top);
    EXPECT_EQ(static_cast<u8*>(gfxVramAlloc(64)), static_cast<u8*>(vram) + 64);   // nothing taken between
    EXPECT_EQ(mem::addrOf(chrKitModelShared()), kit);
}

TEST_F(CharacterCaches, BodyFileInstallsItsModelAndSkin) {
    CharacterRecord* c = character(3, 0);
    chrBodyKind(c) = 2;
    c->appearance[16] = 1;
    BodyEntry* e = chrBodyGet(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, 0x1195cu);
    const auto packed = packw::packZlib(chrw::bodyFile(0x1195c));
    chrBodyFileDone(e, place(packed), u32(packed.size()), true);
    EXPECT_EQ(chrBodyFailed(e), 0);
    EXPECT_EQ(e->state, 2);
}

}  // namespace

namespace {

// A kit appearance block of a kit model id with design byte d3 (bytes 2-11 are the key) and d12 (byte 72).
u32 kitBlock(u16 id, u8 d3, u8 d12) {
    u8* b = static_cast<u8*>(memCallocAny(128, 1));
    b[0] = u8(id), b[1] = u8(id >> 8);
    b[3] = d3;
    b[72] = d12;
    return mem::addrOf(b);
}

u8* placed(const std::vector<u8>& bytes) {
    u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

void readyKit(KitModelEntry* e) {
    const auto packed = packw::packZlib(chrw::kitModelFile(e->kitModelId));
    chrKitModelRawDone(e, placed(packed), u32(packed.size()));
}
void readyShared(int variant) {
    const auto packed = packw::packZlib(chrw::bodyPartsFile(variant));
    chrKitModelSharedDone(chrKitModelShared(), placed(packed), u32(packed.size()));
}

CharacterRecord* withKit(CharacterRecord* c, u16 id, u32 block) {
    c->kitModelId = id;
    c->kitBlock = block;
    return c;
}

TEST_F(CharacterCaches, KitsAreSharedByDesign) {
    // the list runs from the last made: the players first, the extra character last
    const u32 outfield = kitBlock(3, 1, 0), keeperBlock = kitBlock(3, 1, 5);
    CharacterRecord* extra = withKit(character(23, 1), 3, outfield);
    CharacterRecord* referee = withKit(character(0, 2), 3, 0);
    CharacterRecord* keeper = withKit(character(1, 0), 3, keeperBlock);
    for (u32 i = 2; i <= 12; ++i) withKit(character(i, 1), 3, outfield);
    chrKitModelAcquireAll();
    KitModelEntry* shared = chrKitModelRef(2);
    ASSERT_NE(shared, nullptr);
    // eleven outfield players, the referee (any design matches) and the extra character
    EXPECT_EQ(shared->users, 13);
    EXPECT_NE(chrKitModelRef(keeper->index), shared);
    EXPECT_EQ(chrKitModelRef(keeper->index)->users, 1);
    EXPECT_EQ(chrKitModelRef(referee->index), shared);
    EXPECT_EQ(chrKitModelRef(extra->index), shared);   // slots 0-4 before its own slot 5
    EXPECT_EQ(chrKitModelShared()->kitModelId, 1);     // the common body parts asked for
    EXPECT_EQ(chrKitModelShared()->state, 1);
    // a kit model id past the table is refused
    CharacterRecord* bad = withKit(character(13, 1), 267, 0);
    EXPECT_EQ(chrKitModelGet(bad), nullptr);
}

TEST_F(CharacterCaches, AFifthKitReplacesByTheCounterAndNeverAWornOne) {
    CharacterRecord* c[4];
    for (u32 i = 0; i < 4; ++i) {
        c[i] = withKit(character(1 + i, 1), u16(i), 0);
        KitModelEntry* e = chrKitModelGet(c[i]);
        ASSERT_EQ(e->slot, i);
        readyKit(e);
        ASSERT_EQ(e->state, 2);
    }
    // all four worn: no slot for a fifth
    for (CharacterRecord* x : c) chrKitModelAcquire(x);
    CharacterRecord* fifth = withKit(character(9, 1), 4, 0);
    EXPECT_EQ(chrKitModelGet(fifth), nullptr);
    EXPECT_EQ(chrKitModelEntry(0)->kitModelId, 0);
    // none worn: the counter picks; the freed slot becomes the counter
    for (CharacterRecord* x : c) chrKitModelRelease(x, 0);
    const u8 before = chrKitModelCounter();
    KitModelEntry* e = chrKitModelGet(fifth);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->slot, (before + 1) % 4);
    EXPECT_EQ(chrKitModelCounter(), e->slot);
    EXPECT_EQ(e->kitModelId, 4);
    EXPECT_EQ(e->state, 1);
}

TEST_F(CharacterCaches, KitPartsAndTheSharedBodyParts) {
    CharacterRecord* a = withKit(character(2, 1), 5, 0);
    KitModelEntry* e = chrKitModelGet(a);
    readyKit(e);
    readyShared(1);
    const KitModelEntry* s = chrKitModelShared();
    ASSERT_EQ(s->state, 2);
    EXPECT_EQ(e->parts[0].get(), e->parts[1].get());
    EXPECT_NE(e->parts[1].get(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->parts[2 + i].get(), s->parts[i].get()) << i;
    // kit 256 takes the second variant and its own parts 4 and 5; the other variant's request goes
    CharacterRecord* b = withKit(character(3, 1), 256, 0);
    KitModelEntry* f = chrKitModelGet(b);
    EXPECT_EQ(s->kitModelId, 2);
    EXPECT_EQ(s->state, 1);
    readyKit(f);
    readyShared(2);
    EXPECT_EQ(f->parts[2].get(), s->parts[0].get());
    EXPECT_EQ(f->parts[3].get(), s->parts[1].get());
    EXPECT_NE(f->parts[4].get(), s->parts[2].get());
    EXPECT_EQ(f->parts[4].get(), f->parts[5].get());
    // the referee kit's six parts are its own detail versions, in slot 4
    CharacterRecord* r = withKit(character(0, 2), 257, 0);
    KitModelEntry* g = chrKitModelGet(r);
    EXPECT_EQ(g->slot, 4);
    readyKit(g);
    ASSERT_EQ(g->state, 2);
    for (int i = 1; i < 6; ++i) EXPECT_NE(g->parts[i].get(), g->parts[i - 1].get()) << i;
}

TEST_F(CharacterCaches, KitFilesOverTheirPoolsFail) {
    CharacterRecord* a = withKit(character(2, 1), 5, 0);
    KitModelEntry* e = chrKitModelGet(a);
    std::vector<u8> big(40000, 7);   // stored: 40,032 bytes over the 30,720 of a slot's copy
    const auto packed = packw::packStored(big);
    chrKitModelRawDone(e, placed(packed), u32(packed.size()));
    EXPECT_EQ(e->failed, 1);
    EXPECT_EQ(e->state, 1);
    KitModelEntry* again = chrKitModelGet(a);   // a missing or refused file is not asked again
    EXPECT_EQ(again, e);
    chrKitModelRawDone(e, nullptr, 0);
    EXPECT_EQ(e->failed, 1);
}

}  // namespace

namespace {

// The shared lists the body and head caches read: the template (list B) and
// the lookup tables (list C), installed from the sample files.
void installLists() {
    SharedFileEntry* b = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_B));
    for (; b->fileId != 0xFFFFFFFFu; ++b) {
        const auto file = b->fileId == kBodyTemplateFile ? chrw::bodyTemplateFile() : chrw::sharedModelFile(b->fileId);
        const auto packed = packw::packZlib(file);
        chrSharedRawDone(b, placed(packed), u32(packed.size()));
    }
    SharedFileEntry* c = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_C));
    for (; c->fileId != 0xFFFFFFFFu; ++c) {
        const auto file = chrw::tablesFile(c->fileId);
        chrSharedTableDone(c, mem::addrOf(placed(file)), u32(file.size()));
    }
    ASSERT_EQ(chrSharedDataFailed(), 0);
}

CharacterRecord* looks(CharacterRecord* c, u8 tone, std::initializer_list<u8> variants, s8 weight0) {
    chrSkinTone(c) = tone;
    int i = 0;
    for (u8 v : variants) c->appearance[20 + i++] = v;
    c->appearance[26] = u8(weight0);
    return c;
}

// Completes every part request still waiting, from the sample pictures.
void completeParts() {
    for (int r = 0; r < 162; ++r) {
        const BodyPartRequest& q = chrBodyRequests()[r];
        if (!q.waiters) continue;
        int part = 5;
        while (part > 0 && q.code < chrBodyPartCode(part, 3, 0)) --part;
        const auto packed = packw::packZlib(chrw::partPatternFile(part, u16(q.code)));
        chrBodyPartDone(const_cast<BodyPartRequest*>(&q), placed(packed), u32(packed.size()), true);
    }
}

TEST_F(CharacterCaches, BodiesShareAndMergeTheirPartRequests) {
    installLists();
    CharacterRecord* a = looks(character(2, 1), 1, {0, 0, 0, 0, 0, 0}, 0);
    CharacterRecord* twin = looks(character(3, 1), 1, {0, 0, 0, 0, 0, 0}, 0);
    chrBodyAcquire(a);
    chrBodyAcquire(twin);
    BodyEntry* e = chrBodyRef(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(chrBodyRef(3), e);
    EXPECT_EQ(e->users, 2);
    EXPECT_EQ(chrBodyPartLoads(), 6u);
    completeParts();
    ASSERT_EQ(e->state, 2);
    ASSERT_EQ(e->partsDone, 6);

    // one part variant apart: the skin and five packed parts come from the first, one part is asked for
    CharacterRecord* b = looks(character(4, 1), 1, {0, 0, 1, 0, 0, 0}, 0);
    CharacterRecord* c = looks(character(5, 1), 1, {0, 0, 1, 0, 0, 0}, 1);   // the same part, another build
    chrBodyAcquire(b);
    chrBodyAcquire(c);
    BodyEntry* f = chrBodyRef(4);
    BodyEntry* g = chrBodyRef(5);
    ASSERT_NE(f, g);
    EXPECT_EQ(f->partsDone, 5);
    EXPECT_EQ(chrBodyPartLoads(), 7u);   // one load for both waiters
    const u32 at[7] = {0, 0xc00, 0x1600, 0x1bc0, 0x2200, 0x2740, 14528};
    for (int p = 0; p < 6; ++p) {
        if (p == 2) continue;
        EXPECT_EQ(std::memcmp(mem::ptr(f->packedStore + at[p]), mem::ptr(e->packedStore + at[p]), at[p + 1] - at[p]), 0)
            << p;
    }
    completeParts();
    EXPECT_EQ(f->state, 2);
    EXPECT_EQ(g->state, 2);
    EXPECT_NE(std::memcmp(txmGetPixels(f->skin.get()), txmGetPixels(e->skin.get()), 128 * 128), 0);
    EXPECT_EQ(txmFind(2100 + f->slot), f->skin.get());

    // kind 5 counts as 0; tones past 5 take tone 5's pictures
    CharacterRecord* d = looks(character(6, 1), 9, {0, 0, 0, 0, 0, 0}, 0);
    chrBodyKind(d) = 5;
    BodyEntry* h = chrBodyGet(d);
    EXPECT_EQ(chrBodyKind(d), 0);
    EXPECT_EQ(h->bodyKind, 0);
    EXPECT_EQ(h->partCodes[0], chrBodyPartCode(0, 5, 0));
}

TEST_F(CharacterCaches, TheTemplateMovesByTheShapeWeights) {
    installLists();
    const std::vector<u8> plain = mdlw::build(chrw::bodyTemplateModel());
    struct {
        s8 weight;
        bool moved;
    } cases[] = {{3, false}, {0, true}, {-2, true}};
    u32 index = 2;
    for (auto k : cases) {
        CharacterRecord* c = character(index++, 1);
        for (int w = 0; w < 15; ++w) c->appearance[26 + w] = u8(k.weight);
        BodyEntry* e = chrBodyGet(c);
        ASSERT_EQ(e->modelSize, plain.size());
        EXPECT_EQ(std::memcmp(mem::ptr(e->model), plain.data(), plain.size()) != 0, k.moved) << int(k.weight);
    }
    // a move table that starts with its end record moves nothing
    SharedFileEntry* t = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_B)) + 3;
    ASSERT_EQ(t->fileId, kBodyTemplateFile);
    packw::RelocBlockWriter w(2);
    w.add(0, plain.data(), plain.size(), 64);
    const std::vector<u8> none(96, 0);
    w.add(1, none.data(), none.size(), 16);
    t->packedCopy = 0;
    t->data = 0;
    const auto packed = packw::packZlib(w.finish());
    chrSharedRawDone(t, placed(packed), u32(packed.size()));
    CharacterRecord* c = character(index, 1);
    for (int w = 0; w < 15; ++w) c->appearance[26 + w] = 1;   // a build no entry has yet
    BodyEntry* e = chrBodyGet(c);
    EXPECT_EQ(std::memcmp(mem::ptr(e->model), plain.data(), plain.size()), 0);
}

void readyHead(PlayerModelEntry* e, bool textures) {
    const auto packed = packw::packZlib(chrw::headFile(e->key, textures));
    chrModelDataRawDone(e, placed(packed), u32(packed.size()), true);
}

TEST_F(CharacterCaches, PlayerModelsByKeyAndVariant) {
    installLists();
    CharacterRecord* a = character(2, 1);
    chrModelSelector(a) = 7;
    chrSetModelId(a, 9);
    EXPECT_EQ(chrModelDataKey(a), 0x12b92u);
    EXPECT_EQ(chrModelSelector(a), 0);
    EXPECT_EQ(chrModelId(a), 1);
    // body variants 0 and 1 (body ids 0 and 1 of the variant table) bend apart: two entries
    CharacterRecord* v0 = character(3, 1);
    CharacterRecord* v1 = character(4, 1);
    for (CharacterRecord* c : {v0, v1}) chrBodyKind(c) = 2;
    v1->appearance[16] = 1;
    PlayerModelEntry* e0 = chrModelDataGet(v0);
    PlayerModelEntry* e1 = chrModelDataGet(v1);
    EXPECT_EQ(e0->key, e1->key);
    EXPECT_NE(e0, e1);
    EXPECT_EQ(e1->variant, 1);
    readyHead(e0, true);
    readyHead(e1, true);
    ASSERT_EQ(e0->state, 2);
    EXPECT_NE(std::memcmp(mem::ptr(e0->model), mem::ptr(e1->model), e0->modelSize), 0);
    EXPECT_EQ(txmFind(1400 + e0->slot), e0->large.get());
    EXPECT_EQ(txmFind(1450 + e0->slot), e0->small.get());
    // an extra character's twin comes from the ready pool entry, at once
    CharacterRecord* extra = character(23, 1);
    chrBodyKind(extra) = 2;
    PlayerModelEntry* x = chrModelDataGet(extra);
    EXPECT_EQ(x->slot, 23);
    EXPECT_EQ(x->state, 2);
    EXPECT_EQ(std::memcmp(mem::ptr(x->model), mem::ptr(e0->model), e0->modelSize), 0);

    // a file of the model alone: no textures, the slot's ids stay unregistered
    CharacterRecord* bare = character(5, 1);
    chrSetModelId(bare, 3);
    PlayerModelEntry* b = chrModelDataGet(bare);
    readyHead(b, false);
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(b->large.get(), nullptr);
    EXPECT_EQ(txmFind(1400 + b->slot), nullptr);

    // the release flag: a released ready entry goes stale, loses its small texture and loads again
    chrModelDataSetReleaseFlag(1);
    chrModelDataReleaseAll();
    EXPECT_EQ(e0->state, 4);
    EXPECT_EQ(txmFind(1450 + e0->slot), nullptr);
    EXPECT_EQ(chrModelDataGet(v0), e0);
    EXPECT_EQ(e0->state, 1);
    EXPECT_EQ(fileIsDone(e0->key), 0);   // asked of the disc again
}

}  // namespace

namespace {

struct Span {
    u32 at, size;
};
std::vector<u8> bytesOf(Span s) { return std::vector<u8>(mem::ptr(s.at), mem::ptr(s.at) + s.size); }
u32 texBytes(const TexImage* t) { return t ? t->totalSize : 0; }

// Everything the ready pool entries hold in VRAM and in the bottom of the volatile block.
std::vector<Span> readyPoolData() {
    std::vector<Span> out;
    for (int i = 0; i < 5; ++i)
        if (const KitModelEntry* e = chrKitModelEntry(i); e->state == 2) out.push_back({e->buffer, e->size});
    out.push_back({chrKitModelShared()->buffer, chrKitModelShared()->size});
    for (int i = 0; i < 23; ++i)
        if (const BodyEntry* e = chrBodyEntry(i); e->state == 2) {
            out.push_back({e->model, e->modelSize});
            out.push_back({mem::addrOf(e->skin.get()), texBytes(e->skin.get())});
        }
    for (int i = 0; i < 23; ++i)
        if (const PlayerModelEntry* e = chrModelDataEntry(i); e->state == 2) {
            out.push_back({e->model, e->modelSize});
            out.push_back({mem::addrOf(e->large.get()), texBytes(e->large.get())});
            out.push_back({mem::addrOf(e->small.get()), texBytes(e->small.get())});
        }
    return out;
}

TEST_F(CharacterCaches, ALendOfTheVolatileMemoryRebuildsEveryReadyEntryByteForByte) {
    installLists();
    for (u16 id : {0, 1, 2, 257}) {
        CharacterRecord* c = withKit(character(1 + id % 200, id == 257 ? 2 : 1), id, 0);
        readyKit(chrKitModelGet(c));
    }
    readyShared(1);
    // kit 7 from a preloaded pack: ready at once, without a packed copy of its own
    const auto packedKit = packw::packZlib(chrw::kitModelFile(7));
    u32* pack = static_cast<u32*>(memCallocAny(4, 9));
    pack[0] = 8;
    pack[1 + 7] = mem::addrOf(placed(packedKit));
    chrKitModelSetPack(mem::addrOf(pack));
    KitModelEntry* fromPack = chrKitModelGet(withKit(character(7, 1), 7, 0));
    ASSERT_EQ(fromPack->state, 2);
    EXPECT_EQ(fromPack->packedCopy, 0u);
    EXPECT_EQ(fromPack->slot, 3);
    CharacterRecord* a = looks(character(10, 1), 1, {0, 0, 0, 0, 0, 0}, 0);
    CharacterRecord* b = looks(character(11, 1), 2, {0, 1, 0, 0, 1, 0}, 1);   // the skin of a, two parts its own
    CharacterRecord* file = character(12, 1);
    chrBodyKind(file) = 2;
    chrBodyAcquire(a);
    completeParts();
    chrBodyAcquire(b);
    completeParts();
    const auto body = packw::packZlib(chrw::bodyFile(0x1195b));
    chrBodyFileDone(chrBodyGet(file), placed(body), u32(body.size()), true);
    readyHead(chrModelDataGet(a), true);
    readyHead(chrModelDataGet(file), true);
    // an extra character's body lives on the heap and is left alone
    CharacterRecord* extra = looks(character(23, 1), 0, {0, 0, 0, 0, 0, 0}, 0);
    BodyEntry* heap = chrBodyGet(extra);
    const std::vector<u8> heapModel(mem::ptr(heap->model), mem::ptr(heap->model) + heap->modelSize);

    const std::vector<Span> spans = readyPoolData();
    ASSERT_GE(spans.size(), 14u);
    std::vector<std::vector<u8>> before;
    for (Span s : spans) before.push_back(bytesOf(s));
    // lent to a system utility and taken back: the bottom and the VRAM pool come back cleared
    gfxVolatileRelease(1);
    gfxVolatileAcquire();
    for (size_t i = 0; i < spans.size(); ++i) EXPECT_EQ(bytesOf(spans[i]), before[i]) << i;
    EXPECT_EQ(std::vector<u8>(mem::ptr(heap->model), mem::ptr(heap->model) + heap->modelSize), heapModel);
    EXPECT_EQ(txmFind(2100 + chrBodyRef(11)->slot), chrBodyRef(11)->skin.get());
}

}  // namespace

namespace {

TEST_F(CharacterCaches, SharedListsReloadIntoTheirBuffersAndRegisterOnce) {
    installLists();
    SharedFileEntry* e = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_E));
    const auto set = packw::packZlib(chrw::textureSetFile(e->fileId));
    chrSharedRawDone(e, placed(set), u32(set.size()));
    const u32 data = e->data, copy = e->packedCopy;
    const u32 id = chrw::textureSetIds(e->fileId)[0];
    TexImage* first = txmFind(id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mem::addrOf(first) - data < 0x10000, true);   // the set's own record
    chrSharedRawDone(e, placed(set), u32(set.size()));
    EXPECT_EQ(e->data, data);
    EXPECT_EQ(e->packedCopy, copy);
    EXPECT_EQ(txmFind(id), first);
    // a list C file again frees its first block; the tables point into the new one
    SharedFileEntry* c = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_C)) + 3;
    ASSERT_EQ(c->fileId, 0x118a8u);
    const u32 old = c->data;
    const auto tables = chrw::tablesFile(0x118a8);
    chrSharedTableDone(c, mem::addrOf(placed(tables)), u32(tables.size()));
    EXPECT_NE(c->data, old);
    EXPECT_EQ(memUsableSize(mem::ptr(old)), 0u);
    u32 len = 0;
    const u8* variants = chrSharedByteTable(CHR_TABLE_BODY_VARIANT, &len);
    EXPECT_EQ(len, 8u);
    EXPECT_EQ(mem::addrOf(variants) - c->data < tables.size(), true);
    // the kit bank groups: the leading positive values
    u32 groups = 0;
    ASSERT_NE(chrKitBankGroups(&groups), nullptr);
    EXPECT_EQ(groups, 3u);
    // a body id past the variant table takes variant 0
    CharacterRecord* ch = character(2, 1);
    chrBodyKind(ch) = 2;
    ch->appearance[16] = 200;
    EXPECT_EQ(chrBodyModelVariant(ch), 0);
    ch->appearance[16] = 2;
    EXPECT_EQ(chrBodyModelVariant(ch), 2);
}

// The short build: pass 0 refreshes the shape and takes the kit model, pass
// 1 the kit texture; the body and the player model are left to the full build.
TEST_F(CharacterCaches, TheShortBuildTakesTheKitModelAndShapeThenTheKitTexture) {
    CharacterRecord* c = withKit(character(1, 1), 3, kitBlock(3, 1, 0));
    std::memset(c->poseBlock, 0, sizeof c->poseBlock);
    chrAppearanceLiteStep(1, 0);
    EXPECT_EQ(chrAppearancePassHeld(1, 2), 1);
    f32 scale;
    std::memcpy(&scale, c->poseBlock, sizeof scale);
    EXPECT_EQ(scale, 1.0f) << "the body shape was not refreshed";
    EXPECT_EQ(chrAppearancePassHeld(1, 5), 0);
    chrAppearanceLiteStep(1, 1);
    EXPECT_EQ(chrAppearancePassHeld(1, 5), 1);
    EXPECT_EQ(chrAppearancePassHeld(1, 3), 0);
    EXPECT_EQ(chrAppearancePassHeld(1, 4), 0);
}

}  // namespace
