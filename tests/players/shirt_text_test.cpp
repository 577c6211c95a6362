// Shirt names and numbers: widths with kerning, the fit and squeeze, the
// drawing into the players' textures and the atlas, redrawing only on change,
// invalidation by slot and the rebuild after a lend.
#include "kit_rig.h"
#include "players/shirt_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kitrig;

// Draws shirt texts through the real update calls and judges them by the ink left in the textures,
// while the width and fit cases need no kit and use plain tests. A fixture test makes a player
// first, since that gives the record its text, its number and a kit entry marked ready; an update
// then draws from these and notes in a per-player state what it drew. The later tests wipe or
// compare pixels to tell whether an update drew again, skipped the work or rebuilt from that
// state.
class ShirtText : public KitRig {
protected:
    // A player wearing a ready kit whose glyph sheets are filled with index 5.
    CharacterRecord* player(u32 n, const char* name, u8 number, u8 mode = 1, u8 style = 0) {
        u8* b = block(0);
        b[KAB_SHIRT_NAME_MODE] = mode;
        b[KAB_SHIRT_NAME_STYLE] = style;
        CharacterRecord* c = wearer(n, b);
        char* text = static_cast<char*>(memCallocAny(32, 1));
        // Copying at most 31 characters into 32 zeroed bytes keeps the terminator whatever the
        // name's length.
        std::strncpy(text, name, 31);
        c->shirtName = mem::addrOf(text);
        c->options[0] = number;
        chrKitTexAcquireFor(c);
        for (const Job& j : gJobs) {
            if (j.id == 0x21a3d) complete(j, kitw::glyphFile(filled(256, 128, 5, 16), {}));
            else if (j.id == 0x21a3e) complete(j, kitw::glyphFile(filled(256, 64, 5, 16), {}));
            else complete(j, {});
        }
        // Emptied so that the next player made in the same test completes only the loads it asked
        // for itself.
        gJobs.clear();
        KitCompositionEntry* e = chrKitTexEntryOf(c);
        e->state = 2;
        return c;
    }
    // Counts pixels with a non-zero palette index; x1 and y1 lie outside the area, so neighbouring
    // areas share no pixel.
    static int inked(u32 id, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pixel(id, x, y) != 0;
        return n;
    }
};

TEST(ShirtTextWidth, KerningGlyphsAndIndices) {
    struct {
        const char* text;
        // "ab" measures 6 because small letters have no shapes of their own: 'a' maps to glyph 26,
        // the same as the space.
        int width;
    } cases[] = {{"AV", 32}, {"A B", 35}, {"ab", 6}, {"F.", 16}, {"V.T", 16 + 2 + 16}, {"", 0}, {"10", 52}};
    for (auto c : cases) EXPECT_EQ(chrTextWidth(0, c.text), c.width) << c.text;
    struct {
        char c;
        int glyph;
    } glyphs[] = {{'A', 0}, {'Z', 25}, {' ', 26}, {'a', 26}, {'-', 26}, {'_', 27}, {'.', 28}, {'0', 29}, {'9', 38}};
    for (auto g : glyphs) EXPECT_EQ(chrGlyphIndex(g.c), g.glyph) << g.c;
}

TEST(ShirtTextWidth, LongNamesTakeSmallerGapsThenASqueeze) {
    const ShirtTextFit av = chrTextFit("AV", 256, 256, 0);
    // B is the text's width as a share of the sheet: "AV" measures 32, and 32 / 256 = 0.125.
    EXPECT_FLOAT_EQ(av.B, 0.125f);
    EXPECT_FLOAT_EQ(av.g, 14.0f / 256);
    // The letter gap is two sevenths of g: 14 * 2 / 7 = 4 pixels of the 256.
    EXPECT_FLOAT_EQ(av.G, 14.0f / 256 * 2 / 7);
    EXPECT_FLOAT_EQ(av.m, 1.0f);
    // fourteen narrow letters: the gaps shrink, the letters keep their width
    const ShirtTextFit mid = chrTextFit("IIIIIIIIIIIIII", 256, 256, 0);
    EXPECT_LT(mid.g, 14.0f / 256);
    EXPECT_FLOAT_EQ(mid.m, 1.0f);
    // sixteen wide letters: squeezed to exactly 0.73 of the sheet
    const ShirtTextFit wide = chrTextFit("WWWWWWWWWWWWWWWW", 256, 256, 0);
    EXPECT_LT(wide.m, 1.0f);
    EXPECT_NEAR(wide.W, 0.73f, 1e-6f);
    // numbers have no letter gap
    EXPECT_FLOAT_EQ(chrTextFit("10", 64, 256, -1).G, 0.0f);
    // one very wide letter: no gap to divide
    EXPECT_EQ(chrTextFit("W", 8, 16, 0).g, 14.0f / 8);
}

TEST_F(ShirtText, NamesAreDrawnOnceUntilTheirSlotIsInvalidated) {
    CharacterRecord* c = player(5, "AV", 7);
    chrUpdateNameTexture(c);
    const u32 tex = kShirtNameTex + 5;
    // The area is centred on x = 128, the middle of the 256 wide texture, so a short name must be
    // centred to pass.
    EXPECT_GT(inked(tex, 100, 16, 156, 48), 100);
    EXPECT_EQ(inked(tex, 0, 0, 90, 64), 0);
    const u8 slot = chrKitTexEntryOf(c)->slot;
    EXPECT_EQ(chrShirtNameState(5)->key, slot);
    EXPECT_STREQ(chrShirtNameState(5)->name, "AV");
    // Wiping the pixels leaves the state untouched, so ink can return only if the update really
    // draws again.
    txmClearPixels(txmFind(tex));
    chrUpdateNameTexture(c);
    EXPECT_EQ(inked(tex, 100, 16, 156, 48), 0);   // unchanged: not redrawn
    chrInvalidateNames(slot == 0 ? 1 : 0);
    chrUpdateNameTexture(c);
    EXPECT_EQ(inked(tex, 100, 16, 156, 48), 0);   // another slot
    chrInvalidateNames(slot);
    chrUpdateNameTexture(c);
    EXPECT_GT(inked(tex, 100, 16, 156, 48), 100);
}

TEST_F(ShirtText, NameModesAndStyles) {
    CharacterRecord* none = player(3, "AV", 7, 0);
    chrUpdateNameTexture(none);
    EXPECT_EQ(inked(kShirtNameTex + 3, 0, 0, 256, 64), 0);
    EXPECT_STREQ(chrShirtNameState(3)->name, "");
    // a style past the arcs is drawn straight
    CharacterRecord* straight = player(4, "ABC", 7, 1, 0);
    CharacterRecord* odd = player(6, "ABC", 7, 1, 9);
    CharacterRecord* arc = player(8, "ABC", 7, 1, 1);
    for (CharacterRecord* c : {straight, odd, arc}) chrUpdateNameTexture(c);
    // Style 9 is stored as 0, the straight style, so the state holds the style used and not the
    // one asked for.
    EXPECT_EQ(chrShirtNameState(6)->style, 0);
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 256; x += 5) ASSERT_EQ(pixel(kShirtNameTex + 4, x, y), pixel(kShirtNameTex + 6, x, y)) << x << "," << y;
    EXPECT_GT(inked(kShirtNameTex + 8, 0, 0, 256, 64), 100);
    bool differs = false;
    for (int y = 0; y < 64 && !differs; ++y)
        for (int x = 0; x < 256 && !differs; ++x) differs = pixel(kShirtNameTex + 4, x, y) != pixel(kShirtNameTex + 8, x, y);
    EXPECT_TRUE(differs);
}

TEST_F(ShirtText, ANameDrawnWithLittleRoomLeftIsTheSameName) {
    // Both players are made before the heaps are filled, because making one allocates memory
    // itself.
    CharacterRecord* roomy = player(4, "AVERY", 7, 1, 2);
    CharacterRecord* tight = player(6, "AVERY", 7, 1, 2);
    chrUpdateNameTexture(roomy);
    // fill every heap, then give back a little: too little for a whole
    // accumulator of the name texture, enough for a few of its rows
    std::vector<void*> held;
    // Largest blocks first, then smaller ones into the gaps that remain, until not even 1 KB can
    // be had.
    for (u32 size : {0x40000u, 0x4000u, 0x400u})
        while (void* p = memAllocAny(size)) held.push_back(p);
    while (!held.empty()) {
        memFree(held.back());
        held.pop_back();
        // 0x6000 bytes hold 24 rows of 256 * 4 bytes, while all 64 rows would take 65536. The
        // trial block is freed at once so that the drawing can have it.
        void* trial = memAllocAny(0x6000);
        if (trial) {
            memFree(trial);
            break;
        }
    }
    // Proves that the freeing stopped short of a whole accumulator; otherwise both names would be
    // drawn the same way and the comparison would show nothing.
    EXPECT_EQ(memAllocAny(256 * 64 * 4), nullptr);
    chrUpdateNameTexture(tight);
    // Given back before the pixel comparison, whose ASSERT leaves the test at the first
    // difference.
    for (void* p : held) memFree(p);
    EXPECT_GT(inked(kShirtNameTex + 4, 0, 0, 256, 64), 100);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(pixel(kShirtNameTex + 4, x, y), pixel(kShirtNameTex + 6, x, y)) << x << "," << y;
}

TEST_F(ShirtText, NumbersAndTheirAtlasCells) {
    struct {
        u32 n;
        u8 number;
        const char* text;
        bool ink;
    } cases[] = {{2, 7, "7", true}, {3, 10, "10", true}, {4, 100, "", false}, {12, 9, "9", true}};
    for (auto k : cases) {
        CharacterRecord* c = player(k.n, "", k.number);
        chrUpdateNumberTexture(c);
        // The length is capped at 3, so the read stays in bounds even if the text has no
        // terminator.
        EXPECT_EQ(std::string(chrShirtNumberState(k.n)->text, strnlen(chrShirtNumberState(k.n)->text, 3)), k.text);
        EXPECT_EQ(inked(kShirtNumberTex + k.n, 0, 0, 64, 64) > 0, k.ink) << k.number;
    }
    EXPECT_EQ(txmFind(1), nullptr);   // drawn into the temporary itself
    // player 12's cell is (128, 32)
    EXPECT_GT(inked(kShirtNumberAtlas, 128, 32, 160, 64), 20);
    EXPECT_EQ(inked(kShirtNumberAtlas, 160, 32, 192, 64), 0);
    EXPECT_EQ(inked(kShirtNumberAtlas, 128, 64, 160, 96), 0);
    EXPECT_EQ(inked(kShirtNumberAtlas, 128, 0, 160, 32), 0);   // 4: 100 draws nothing
}

TEST_F(ShirtText, ALendIsRestoredFromTheStates) {
    CharacterRecord* c = player(12, "AV", 9);
    chrUpdateNumberTexture(c);
    chrUpdateNameTexture(c);
    txmClearPixels(txmFind(kShirtNumberAtlas));
    txmClearPixels(txmFind(kShirtNumberTex + 12));
    txmClearPixels(txmFind(kShirtNameTex + 12));
    // The restores take no player and no update runs in between, so what comes back is drawn from
    // the states the two updates left.
    chrRestoreNumberTextures();
    chrRestoreNameTextures();
    EXPECT_GT(inked(kShirtNumberAtlas, 128, 32, 160, 64), 20);
    EXPECT_GT(inked(kShirtNumberTex + 12, 0, 0, 64, 64), 20);
    EXPECT_GT(inked(kShirtNameTex + 12, 100, 16, 156, 48), 100);
}

}  // namespace
