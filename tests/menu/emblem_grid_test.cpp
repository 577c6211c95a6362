// Emblem image cache and emblem grid over the sample image sets: keys by id
// range and size, sharing and release, the full set, cell placement with the
// shadow offset, fills, emptying and the fall-back emblem.
#include "support/emblem_rig.h"

#include "database_writer.h"
#include "football/custom_emblems.h"
#include "football/team_images.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "menu/window_items.h"
#include "gfx2d/widget.h"
#include "gfx2d/image_set.h"
#include "gfx2d/sprite.h"
#include "gfx2d_samples.h"
#include "menu/emblem_cache.h"
#include "menu/emblem_grid.h"
#include "menu/menu_list.h"
#include "menu/message_window.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

// The database's slot setter; its header's emblem type clashes with the cache's.
u8* dbSetSlot(u8* p, u32 slot);
void emblemTestInstallStockClubs();   // in stock_clubs.cpp

namespace {

struct Emblems : emblemrig::Rig {
    void SetUp() override {
        emblemrig::Rig::SetUp();
        emblemTestInstallStockClubs();
    }
};

TEST_F(Emblems, KeysByRangeAndSize) {
    struct { EmblemId id; int flag, size; u32 key; } cases[] = {
        {5, 0, 0, imsImageKey(1, 5, 0)},     {5, 0, 1, imsImageKey(2, 5, 0)},   {200, 0, 1, imsImageKey(2, 56, 1)},
        {200, 1, 1, 0},                      {360, 2, 0, 29006},                 {360, 2, 1, 29156},
        {444, 2, 0, 29301},                  {445, 2, 1, 29304},                 {450, 0, 0, imsImageKey(1, 4, 2)},
        {458, 2, 0, 28990},                  {458, 2, 1, 29306},                 {459, 2, 0, 28991},
        {460, 0, 0, 0},                      {-1, 0, 0, 0},
    };
    for (auto c : cases) EXPECT_EQ(mnTeamImgFileId(c.id, c.flag, c.size), c.key) << c.id << "/" << c.size;
}

TEST_F(Emblems, SetsShareOneTextureAndReleaseIt) {
    MnTeamImgSet* a = mnTeamImgSetNew(2);
    MnTeamImgSet* b = mnTeamImgSetNew(1);
    const u32 ka = mnTeamImgAttach(a, 5, 0), kb = mnTeamImgAttach(b, 5, 0);
    ASSERT_NE(ka, 0u);
    EXPECT_EQ(ka, kb);
    EXPECT_EQ(mnTeamImgCacheCount(), 1);
    EXPECT_EQ(mnTeamImgAttach(b, 6, 0), 0u);   // all slots in use
    EXPECT_EQ(mnTeamImgDetach(a, 5, 0), 1);     // still held by b
    EXPECT_NE(mnTeamImgGetTex(b, 5, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(mnTeamImgAttach(a, 458, 0), 0u);   // no generated emblem registered
    EXPECT_EQ(mnTeamImgAttach(a, 460, 0), 0u);
    EXPECT_EQ(mnTeamImgAttach(a, -3, 0), 0u);
    EXPECT_EQ(mnTeamImgSetCount(a), 0);
    mnTeamImgSetFree(b);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    mnTeamImgSetFree(a);
    const u8 colours[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(mnTeamImgSetEdit(460, 0, colours), 0);
    EXPECT_EQ(mnTeamImgSetEdit(3, 12, colours), 0);
    EXPECT_EQ(mnTeamImgSetEdit(3, 0, nullptr), 0);
}

TEST_F(Emblems, GridCellsShadowsFillsAndFallBack) {
    const f32 rect[4] = {0, 0, 50, 45};
    MnEmblemGrid* g = mnEmblemGridCreate(1, rect, 4, 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cells[0].id, kEmblemFallback);   // every cell starts on emblem 102
    const MnEmblemCell* c = mnEmblemGridGetCell(g, 5);
    f32 e[4], s[4];
    sprGetPos(c->emblem, e);
    sprGetPos(c->shadow, s);
    EXPECT_EQ(e[0], 50.0f);
    EXPECT_EQ(e[1], 45.0f);
    EXPECT_EQ(s[0], 51.03125f);
    EXPECT_EQ(s[1], 45.890625f);
    f32 r[4];
    EXPECT_EQ(mnEmblemGridGetCellRect(g, r, 12), nullptr);   // outside the grid: nothing
    EXPECT_EQ(mnEmblemGridGetCellRect(g, r, -1), nullptr);
    ASSERT_NE(mnEmblemGridGetCellRect(g, r, 11), nullptr);
    EXPECT_EQ(r[2], 22.0f);
    mnEmblemGridFillNumbers(g, 10, 20);
    EXPECT_EQ(g->cells[11].id, 21);
    const u32 teams[5] = {68, 69, 70, 71, 500};
    mnEmblemGridSetTeams(g, teams, 5);
    EXPECT_EQ(g->cells[0].id, 1);
    EXPECT_EQ(g->cells[4].id, kEmblemFallback);   // a team without an emblem
    EXPECT_EQ(g->cells[5].id, 15);                // untouched
    // The same team again keeps its attachment; forcing re-attaches it.
    const int held = mnTeamImgSetCount(g->set);
    mnEmblemCellSetTeam(&g->cells[0], 68);
    EXPECT_EQ(mnTeamImgSetCount(g->set), held);
    mnEmblemCellSetTeamForce(&g->cells[0], 68);
    EXPECT_EQ(mnTeamImgSetCount(g->set), held);
    // Emptied by number 144, shown again without a shadow until it is switched on.
    MnEmblemCell* k = &g->cells[2];
    mnEmblemCellSetNumber(k, 144);
    EXPECT_FALSE(sprIsVisible(k->emblem));
    mnEmblemCellSetNumber(k, 7);
    EXPECT_TRUE(sprIsVisible(k->emblem));
    EXPECT_FALSE(sprIsVisible(k->shadow));
    mnEmblemCellSetShadow(k, 1);
    EXPECT_TRUE(sprIsVisible(k->shadow));
    mnEmblemGridDelete(g);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    EXPECT_EQ(mnEmblemGridCreate(1, rect, 0, 3), nullptr);
}

// A custom emblem store built from the store's table: large emblem 360 in
// block 0 (the sample picture), small emblems 384 and 385 in the two halves
// of block 29, and the index entry of 362 naming a large slot past the count.
struct CustomStore : Emblems {
    static constexpr u32 kStoreSize = 155624;
    u8* store = nullptr;
    void SetUp() override {
        Emblems::SetUp();
        store = static_cast<u8*>(memAllocAny(kStoreSize));
        ASSERT_NE(store, nullptr);
        std::memset(store, 0, kStoreSize);
        store[4] = 1;                          // large count
        store[5] = 2;                          // small count
        std::memset(store + 6, 93, 90);        // index: none
        store[6 + 6] = 0;                      // 360 -> slot 0
        store[6 + 8] = 1;                      // 362 -> slot 1, beyond the large count
        store[6 + 30] = 30, store[6 + 31] = 31;   // 384, 385 -> the small slots
        u8* b0 = store + 104;
        b0[0] = 1, b0[4] = 360 & 0xff, b0[5] = 360 >> 8;
        dbw::sampleCustomEmblem(b0 + 64, b0 + 64 + 1024);
        u8* b29 = store + 104 + 29 * 5184;
        for (int half : {0, 1}) {
            u8* e = b29 + half * 2176;
            e[0] = 1, e[4] = u8((384 + half) & 0xff), e[5] = u8((384 + half) >> 8);
            for (int c = 0; c < 16; ++c) e[64 + 4 * c] = u8(c * 16), e[64 + 4 * c + 3] = 255;
            std::memset(e + 128, 0x21, 2048);
        }
        dbSetSlot(store, 17);
    }
    void TearDown() override {
        dbSetSlot(nullptr, 17);
        if (store) memFree(store);
        Emblems::TearDown();
    }
};

TEST_F(CustomStore, ReadsTheIndexAndRefusesSlotsOutsideTheCounts) {
    struct { s32 id; int exists; const u8* palette; const u8* pixels; } cases[] = {
        {360, 1, store + 104 + 64, store + 104 + 64 + 1024},
        {361, 0, nullptr, nullptr},
        {362, 1, nullptr, nullptr},   // the index names slot 1, the count holds one
        {384, 1, store + 104 + 29 * 5184 + 64, store + 104 + 29 * 5184 + 128},
        {385, 1, store + 104 + 29 * 5184 + 2176 + 64, store + 104 + 29 * 5184 + 2176 + 128},
        {444, 1, nullptr, nullptr},
        {353, 0, nullptr, nullptr},
        {446, 0, nullptr, nullptr},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(dbCustomEmblemExists(c.id), c.exists);
        EXPECT_EQ(dbCustomEmblemPalette(c.id), c.palette);
        EXPECT_EQ(dbCustomEmblemPixels(c.id), c.pixels);
    }
    store[4] = 31;   // a count beyond the store: nothing
    EXPECT_EQ(dbCustomEmblemPixels(360), nullptr);
}

// Custom emblem 360 at both sizes: its own keys, 64 x 64 large and 32 x 32
// small through the scratch texture, which is gone afterwards; the picture's
// colours survive.
TEST_F(CustomStore, CustomEmblemsAtBothSizes) {
    MnTeamImgSet* set = mnTeamImgSetNew(4);
    ASSERT_EQ(mnTeamImgAttach(set, 360, 1), 29156u);
    ASSERT_EQ(mnTeamImgAttach(set, 360, 0), 29006u);
    struct { int size, side; } cases[] = {{1, 64}, {0, 32}};
    for (auto c : cases) {
        SCOPED_TRACE(c.size);
        TexHandle* t = mnTeamImgGetTex(set, 360, c.size, nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(txhGetWidth(t), c.side);
        EXPECT_EQ(txhGetHeight(t), c.side);
        std::vector<u8> px(64 * 64), pal(1024);
        const TxhRect r{0, 0, s16(c.side), s16(c.side)};
        ASSERT_NE(txhReadPixels(t, px.data(), &r), nullptr);
        ASSERT_NE(txhGetPalette(t, pal.data()), nullptr);
        const int n = c.side;
        auto colourAt = [&](int x, int y) { return pal.data() + 4 * px[y * n + x]; };
        EXPECT_EQ(std::memcmp(colourAt(n * 3 / 4, n / 4), dbw::kSampleEmblemGold, 3), 0);
        EXPECT_EQ(std::memcmp(colourAt(n / 4, n * 3 / 4), dbw::kSampleEmblemNavy, 3), 0);
        EXPECT_EQ(std::memcmp(colourAt(0, n / 2), dbw::kSampleEmblemRim, 3), 0);
    }
    EXPECT_EQ(txhFind(kEmblemScratchTexture), nullptr);
    // 16-colour emblems, the second in the last half of the store, copy only their own bytes.
    EXPECT_NE(mnTeamImgAttach(set, 385, 1), 0u);
    EXPECT_EQ(mnTeamImgAttach(set, 361, 1), 0u);   // not in the store
    mnTeamImgSetFree(set);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
}

// An emblem's own texture freed by someone else: the set hands out nothing,
// tells it once, and releasing the entry frees nothing more.
TEST_F(CustomStore, AnEmblemTextureFreedElsewhereIsNotHandedOut) {
    MnTeamImgSet* set = mnTeamImgSetNew(1);
    ASSERT_EQ(mnTeamImgAttach(set, 360, 1), 29156u);
    ASSERT_NE(mnTeamImgGetTex(set, 360, 1, nullptr, nullptr), nullptr);
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(txhReleaseById(29156), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mnTeamImgGetTex(set, 360, 1, nullptr, nullptr), nullptr);
        EXPECT_EQ(mnTeamImgGetInfoByHandle(set, 29156, nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(g2d::logLinesWith("emblem 360 size 1: its texture was freed, not drawn"), 1);
    mnTeamImgSetFree(set);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    logCapture(false);
}

// Generated emblems: a base of the image sets copied, a further team's base on
// a frame design; a key per size; the base's reference goes with the entry.
TEST_F(Emblems, GeneratedEmblemsOnTheirBase) {
    const u8 colours[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    MnTeamImgSet* set = mnTeamImgSetNew(4);
    struct { EmblemId base; EmblemId id; int size; u32 key; } cases[] = {
        {5, 458, 1, 29306}, {200, 459, 1, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.base);
        ASSERT_EQ(mnTeamImgSetEdit(c.base, 3, colours), 1);
        const u32 key = mnTeamImgAttach(set, c.id, c.size);
        ASSERT_NE(key, 0u);
        if (c.key) {
            EXPECT_EQ(key, c.key);
        }
        EXPECT_EQ(key, mnTeamImgFileId(c.id, 2, c.size));
        TexHandle* t = mnTeamImgGetTex(set, c.id, c.size, nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(txhFind(key), t);
        EXPECT_EQ(mnTeamImgCacheCount(), 1);   // the base's reference is released
        mnTeamImgDetach(set, c.id, c.size);
        EXPECT_EQ(mnTeamImgCacheCount(), 0);
    }
    // The pictures are written 64 x 64: a small base (32 x 32) gives none, and leaves nothing held.
    EXPECT_EQ(mnTeamImgAttach(set, 458, 0), 0u);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    mnTeamImgSetFree(set);
}

// Window items show a position glyph or a team's emblem (attached on demand).
TEST_F(Emblems, WindowItemsShowGlyphsAndEmblems) {
    Widget* root = wgtNewRoot();
    Widget* sprites = wgtNewSprites(root);
    MnMsgItem pic{}, text{};
    const MnMsgItemRef picRef{1, nullptr, 1, 0}, textRef{3, "x", 0, 0};
    ASSERT_EQ(mnMsgItemInitFromEntry(&pic, &picRef, root, sprites, 38), 1);
    ASSERT_EQ(mnMsgItemInitFromEntry(&text, &textRef, root, sprites, 38), 1);
    Sprite* s = static_cast<Sprite*>(pic.object);
    EXPECT_EQ(mnMsgItemSetGlyph(&text, 2), 0);
    EXPECT_EQ(mnMsgItemSetGlyph(&pic, 24), 0);
    EXPECT_EQ(mnMsgItemSetGlyph(&pic, 4), 1);
    EXPECT_EQ(pic.w, 24.0f);
    EXPECT_EQ(pic.h, 13.0f);
    EXPECT_TRUE(sprIsVisible(s));

    MnTeamImgSet* set = timgSetCreate(2);
    EXPECT_EQ(mnMsgItemSetEmblem(&text, set, 68), 0);
    EXPECT_EQ(mnTeamImgSetCount(set), 0);
    ASSERT_EQ(mnMsgItemSetEmblem(&pic, set, 68), 1);   // attached on demand
    EXPECT_EQ(mnTeamImgSetCount(set), 1);
    EXPECT_EQ(pic.h, 0.875f * pic.w);
    EXPECT_GT(pic.w, 0.0f);
    EXPECT_EQ(sprGetTexture(s), timgGetTexForTeam(set, 1, 68, nullptr, nullptr));
    const f32 w = pic.w;
    EXPECT_EQ(mnMsgItemSetEmblem(&pic, set, 500), 0);   // no emblem: the sprite stays as it was
    EXPECT_EQ(pic.w, w);
    EXPECT_EQ(mnMsgItemSetEmblem(&pic, set, 68), 1);   // found without a second attachment
    EXPECT_EQ(mnTeamImgSetCount(set), 1);
    mnMsgItemFree(&pic, sprites);
    mnMsgItemFree(&text, sprites);
    timgSetFree(set);
    wgtFreeRoot(root);
}

// A window's picture lines take a position glyph or a club's emblem on the
// back page, which then wants laying out again; a line without a picture and
// a null window refuse and change nothing.
TEST_F(Emblems, MessageWindowLineGlyphAndEmblem) {
    MnMsgWinWork* w = mnMsgWinCreate(5);
    ASSERT_NE(w, nullptr);
    MnMsgWinDataAlt d{};
    d.lines[0] = {1, nullptr, 1, 0};
    d.lines[1] = {1, nullptr, 1, 0};
    mnMsgWinSetDataAlt(w, &d);
    MnMsgWinPage& back = w->pages[(w->front & 1) ^ 1];
    MnTeamImgSet* set = timgSetCreate(2);
    w->redraw = 0;
    EXPECT_EQ(mnMsgWinSetLineGlyph(nullptr, 0, 4), 0);
    EXPECT_EQ(mnMsgWinSetLineEmblem(nullptr, 1, set, 68), 0);
    EXPECT_EQ(mnMsgWinSetLineGlyph(w, 5, 4), 0);       // no item on that line
    EXPECT_EQ(mnMsgWinSetLineGlyph(w, 99, 4), 0);      // clamped to line 7, empty too
    EXPECT_EQ(mnMsgWinSetLineEmblem(w, 0, set, 500), 0);   // a team without an emblem
    EXPECT_EQ(w->redraw, 0);
    ASSERT_EQ(mnMsgWinSetLineGlyph(w, 0, 4), 1);
    EXPECT_EQ(w->redraw, 1);
    EXPECT_EQ(back.lines[0].w, 24.0f);
    EXPECT_EQ(back.lines[0].h, 13.0f);
    w->redraw = 0;
    ASSERT_EQ(mnMsgWinSetLineEmblem(w, 1, set, 68), 1);
    EXPECT_EQ(w->redraw, 1);
    EXPECT_EQ(sprGetTexture(static_cast<Sprite*>(back.lines[1].object)), timgGetTexForTeam(set, 1, 68, nullptr, nullptr));
    EXPECT_EQ(back.lines[1].h, 0.875f * back.lines[1].w);
    mnMsgWinDelete(w);
    timgSetFree(set);
}

}  // namespace
