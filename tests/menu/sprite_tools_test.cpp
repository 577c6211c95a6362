// Sprite, text and glyph tools: rectangle lerps, text pictures fitted into
// boxes, the short-form fallback (bounded), position glyphs and digit sprites.
#include "gfx2d/g2d_rig.h"

#include "font_writer.h"
#include "football/name_text_lists.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/text_texture.h"
#include "menu/menu_resources.h"
#include "menu/sprite_tools.h"
#include "runtime/heap.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// Checks the helpers that place sprites and give them text, glyph and digit pictures. The fixture
// starts the font system, fills the font table, attaches a box font and only then applies the
// menu's font set; it also forgets earlier name lists and makes a fresh sprite list. Tests mostly
// change a sprite through a helper and read its rectangle back with rectOf. Teardown frees the
// sprites, lists and messages before the rig below them goes.
struct Tools : g2d::Rig {
    SpriteList* list = nullptr;
    void SetUp() override {
        Rig::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetForget();
        mnFontSetApply(0, 1);
        ntxListsForget();
        list = sprListNew();
    }
    void TearDown() override {
        sprListFree(list);
        ntxListsFree();
        msgUnloadAll();
        Rig::TearDown();
    }
    // Corners 0 and 3 are opposite, so their difference gives the size; the result is x, y, width,
    // height.
    static std::array<f32, 4> rectOf(const Sprite* s) {
        return {s->corners[0][0], s->corners[0][1], s->corners[3][0] - s->corners[0][0], s->corners[3][1] - s->corners[0][1]};
    }
};

TEST_F(Tools, LerpAndFitTextPictures) {
    Sprite* s = sprListAdd(list);
    const f32 a[4] = {0, 0, 10, 10}, b[4] = {100, 50, 30, 20};
    // A null start rectangle counts as all zeros, so halfway to b is half of each of its values.
    struct { const f32* a; f32 t; std::array<f32, 4> want; } lerps[] = {
        {a, 0, {0, 0, 10, 10}}, {a, 1, {100, 50, 30, 20}}, {nullptr, 0.5f, {50, 25, 15, 10}}};
    for (auto c : lerps) {
        mnSpriteLerpRect(s, c.a, b, c.t);
        EXPECT_EQ(rectOf(s), c.want) << c.t;
    }
    TextTexture tt{};
    tt.texelWidth = 200, tt.texelHeight = 40;
    // A zero box side sets no limit. A box height of 20 halves the 200 by 40 picture both ways,
    // while a width of 50 squeezes the width alone and keeps 40. With h 5, x is 10 + (300 - 200) /
    // 2 = 60; with h 2 it is 10 - 100 = -90; h 4 and v 4 align right and bottom, 310 - 200 = 110
    // and 60 - 40 = 20.
    struct { f32 box[4]; int h, v; std::array<f32, 4> want; } fits[] = {
        {{0, 0, 0, 20}, 0, 0, {0, 0, 100, 20}},
        {{0, 0, 50, 0}, 0, 0, {0, 0, 50, 40}},
        {{10, 0, 300, 0}, 5, 0, {60, 0, 200, 40}},    // centred in the box
        {{10, 0, 300, 0}, 2, 0, {-90, 0, 200, 40}},   // centred on the box's x
        {{10, 0, 300, 60}, 4, 4, {110, 20, 200, 40}},
    };
    for (auto& c : fits) {
        mnSpriteFitTextTexture(s, c.box, &tt, c.h, c.v);
        EXPECT_EQ(rectOf(s), c.want) << c.h << "," << c.v;
    }
}

TEST_F(Tools, ShortFormsUntilOneFitsAndACycleEnds) {
    // Each entry holds its number, the number of its shorter form and its text. The chain 1, 2, 3
    // ends at "ok" with a zero link, while 5 and 6 name each other and so never end by themselves.
    const auto msgs = msgw::writeMessages({{0x7b,
                                            {{1, 2, "a b c d e f g h i j k l m n o p"},
                                             {2, 3, "abc def ghi jkl mno pqr"},
                                             {3, 0, "ok"},
                                             {5, 6, "a b c d e f g h i j k l m n o p"},
                                             {6, 5, "q r s t u v w x y z a b c d e f"}}}},
                                          false);
    void* m = memAllocAny(u32(msgs.size()));
    std::memcpy(m, msgs.data(), msgs.size());
    ASSERT_EQ(msgBuildTable(0x30012, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    const f32 pos[3] = {0, 0, 0};
    TextObj* t = txtNew(38, pos, "");
    ASSERT_NE(t, nullptr);
    txtSetBox(t, 60, 20);
    // The message id carries the group 0x7b in its high half and the entry in its low half.
    mnTextSetMsgFit(t, 0x7b0001);
    EXPECT_STREQ(txtGetString(t), "ok");
    mnTextSetMsgFit(t, 0x7b0005);   // never fits: the chain stops after a bounded number of steps
    EXPECT_NE(std::string(txtGetString(t)), "ok");
    txtSetBox(t, 1000, 200);
    mnTextSetMsgFit(t, 0x7b0001);
    EXPECT_EQ(std::string(txtGetString(t)).substr(0, 5), "a b c");   // fits at once
    txtFree(t);
}

TEST_F(Tools, PositionGlyphs) {
    Sprite* s = sprListAdd(list);
    // Positions 14 and -1 lie outside the table and give -1, not a cell.
    struct { int pos, cell; } reg[] = {{0, 0}, {1, 23}, {5, 8}, {13, 23}, {14, -1}, {-1, -1}};
    for (auto c : reg) EXPECT_EQ(mnPosGlyphOf(c.pos), c.cell) << c.pos;
    // Unlike the lookup above, this one answers codes outside 0..16 with cell 7.
    struct { int code, cell; } disp[] = {{0, 0}, {4, 6}, {16, 22}, {17, 7}, {-3, 7}};
    for (auto c : disp) EXPECT_EQ(mnPositionGlyph(c.code), c.cell) << c.code;
    EXPECT_EQ(mnPosGlyphSet(s, 10), 1);
    EXPECT_EQ(rectOf(s)[2], 24.0f);
    EXPECT_TRUE(sprIsVisible(s));
    EXPECT_EQ(mnBtnIconSetSprite(s, 1), 1);   // cell 23: blank, left hidden
    EXPECT_FALSE(sprIsVisible(s));
    // Cell 24 is refused, and so is position 14, which has no cell.
    EXPECT_EQ(mnPosGlyphSet(s, 24), 0);
    EXPECT_EQ(mnPosGlyphSetByPos(s, 14), 0);
}

TEST_F(Tools, DigitsRightToLeftFromTheNumberList) {
    // SetUp forgot the lists, so the number job must run before list 0 can be looked up; one step
    // finishes it.
    ASSERT_EQ(ntxNumberJobStart(), 1);
    EXPECT_EQ(ntxNumberJobStep(), 1);
    const NtxList* digits = ntxListById(0);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(ntxListCount(digits), 10);
    Sprite* sp[3] = {sprListAdd(list), sprListAdd(list), sprListAdd(list)};
    EXPECT_EQ(ntxShowNumber(sp, 3, 305, 0, 100, 10, 0), 3);
    const f32 w5 = f32(ntxListEntryWidth(digits, 5)), w0 = f32(ntxListEntryWidth(digits, 0)),
              w3 = f32(ntxListEntryWidth(digits, 3));
    ASSERT_GT(w5, 0);
    // The units digit goes into sp[0], so 305 fills the sprites as 5, 0, 3. With a last argument
    // of 0 each digit moves left from 100 by its own width.
    EXPECT_EQ(rectOf(sp[0])[0], 100 - w5);
    EXPECT_EQ(rectOf(sp[1])[0], 100 - w5 - w0);
    EXPECT_EQ(rectOf(sp[2])[0], 100 - w5 - w0 - w3);
    EXPECT_EQ(sprGetTexture(sp[0]), ntxListEntry(digits, 5, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(sprGetTexture(sp[2]), ntxListEntry(digits, 3, nullptr, 0, nullptr, nullptr));
    // 7 writes one digit with a fixed step and clears the rest.
    EXPECT_EQ(ntxShowNumber(sp, 3, 7, 9, 50, 0, 12), 1);
    // The fixed step replaces the digit's width: 50 - 12 = 38.
    EXPECT_EQ(rectOf(sp[0])[0], 38.0f);
    EXPECT_EQ(sprGetTexture(sp[1]), nullptr);
    EXPECT_EQ(rectOf(sp[2])[2], 0.0f);
    // Zero still shows one digit instead of nothing.
    EXPECT_EQ(ntxShowNumber(sp, 3, 0, 0, 0, 0, 10), 1);
    EXPECT_EQ(sprGetTexture(sp[0]), ntxListEntry(digits, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_NE(ntxAddDigitSprite(list, digits, 4), nullptr);
    // The list holds digits 0..9, so 10 has no entry and no sprite is made.
    EXPECT_EQ(ntxAddDigitSprite(list, digits, 10), nullptr);
}

}  // namespace
