// Comparison list: grades, bars and markers of two-sided rows, the 1..8
// scale, on/off words by kind, values read from ability bytes, selection
// with its arrows, and rows that cannot exist.
#include "menu_rig.h"

#include "font_writer.h"
#include "football/players.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "menu/comparison_list.h"

namespace {

struct CmpList : mnrig::MenuTest {
    PlayerAbilities a{}, b{};
    void SetUp() override {
        MenuTest::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
    }
    MnCmpList* two(int kind) {
        const f32 r[4] = {0, 0, 0, 16};
        MnCmpList* l = mnCmpListCreate(kind, r, 6);
        mnCmpListSetSide(l, 0, &a);
        mnCmpListSetSide(l, 1, &b);
        mnCmpListSetTwoSided(l, 1);
        return l;
    }
    static f32 width(const Sprite* s) { return s->corners[3][0] - s->corners[0][0]; }
};

TEST_F(CmpList, GradesBarsAndTheMarker) {
    MnCmpList* l = two(1);
    MnCmpRow* r = mnCmpListGetRow(l, 0);
    mnCmpRowSetup(r, MN_CMP_FREE, 0);
    mnCmpRowSetValue(r, 0, 95);
    mnCmpRowSetValue(r, 1, 80);
    EXPECT_EQ(mnCmpRowLook(r, 0).edgeColour, 10);
    EXPECT_EQ(mnCmpRowLook(r, 1).edgeColour, 8);
    EXPECT_FLOAT_EQ(width(r->side[0].sprites[1]), 27.0f * 95 / 99);
    ASSERT_NE(r->marker, nullptr);
    EXPECT_TRUE(sprIsVisible(r->marker));
    EXPECT_EQ(r->marker->colours[0][0], 115);   // ten or more down: dark grey
    EXPECT_EQ(r->marker->uv[0] & 0x3ff0, u64(11) << 4);   // the down marker
    struct { int v; int edge; } grades[] = {{99, 10}, {90, 9}, {80, 8}, {75, 7}, {74, -1}, {150, 10}};
    for (auto g : grades) {
        mnCmpRowSetValue(r, 0, g.v);
        EXPECT_EQ(mnCmpRowLook(r, 0).edgeColour, g.edge) << g.v;
    }
    mnCmpRowSetValue(r, 0, 78);   // side 1 two up: the yellow up marker
    EXPECT_EQ(r->marker->colours[0][1], 242);
    mnCmpRowSetValue(r, 1, 78);
    EXPECT_FALSE(sprIsVisible(r->marker));
    // The 1..8 scale: 7 is shown as 8 with a full bar.
    MnCmpRow* s = mnCmpListGetRow(l, 1);
    mnCmpRowSetup(s, MN_CMP_FREE, 1);
    mnCmpRowSetValue(s, 0, 7);
    EXPECT_EQ(mnCmpRowLook(s, 0).shown, 8);
    EXPECT_EQ(mnCmpRowLook(s, 0).edgeColour, 10);
    EXPECT_FLOAT_EQ(width(s->side[0].sprites[1]), 27.0f);
    mnCmpListDelete(l);
}

TEST_F(CmpList, OffWordsValuesFromBytesAndImpossibleRows) {
    MnCmpList* k0 = two(0);
    MnCmpRow* r = mnCmpListGetRow(k0, 0);
    mnCmpRowSetup(r, MN_CMP_FREE, 3);
    mnCmpRowSetValue(r, 0, 0);
    EXPECT_FALSE(wgtIsVisible(r->side[0].text));   // off in kind 0: nothing
    a.bytes[1] = 0x50;   // registered position 5
    a.bytes[28] = 0x80;  // grade 2
    MnCmpRow* p = mnCmpListGetRow(k0, 1);
    mnCmpRowSetup(p, MN_CMP_POSITION, 0);
    EXPECT_EQ(p->side[0].value, 5);
    MnCmpRow* g = mnCmpListGetRow(k0, 2);
    mnCmpRowSetup(g, MN_CMP_GRADE, 0);
    EXPECT_EQ(g->side[0].value, 2);
    EXPECT_EQ(mnCmpRowLook(g, 0).edgeColour, 10);
    MnCmpRow* bad = mnCmpListGetRow(k0, 3);
    mnCmpRowSetup(bad, MN_CMP_ABILITY, 29);
    EXPECT_EQ(bad->source, MN_CMP_NONE);
    EXPECT_FALSE(wgtIsVisible(bad->group));
    mnCmpListDelete(k0);

    const f32 rr[4] = {0, 0, 0, 16};
    MnCmpList* k2 = mnCmpListCreate(2, rr, 3);
    mnCmpListSetSide(k2, 0, &a);
    mnCmpListSetTwoSided(k2, 1);
    EXPECT_EQ(k2->twoSided, 0);   // kind 2 is one-sided
    MnCmpRow* off = mnCmpListGetRow(k2, 0);
    mnCmpRowSetup(off, MN_CMP_FREE, 3);
    mnCmpRowSetValue(off, 0, 0);
    EXPECT_TRUE(wgtIsVisible(off->side[0].text));   // greyed, but shown
    MnCmpRow* apt = mnCmpListGetRow(k2, 1);
    mnCmpRowSetup(apt, MN_CMP_APTITUDE, 5);
    EXPECT_FALSE(wgtIsVisible(apt->group));
    mnCmpListDelete(k2);
}

TEST_F(CmpList, SelectionMovesTheArrows) {
    MnCmpList* l = two(1);
    for (int i = 0; i < 6; ++i) {
        mnCmpRowSetup(mnCmpListGetRow(l, i), MN_CMP_FREE, 0);
        mnCmpRowSetValue(mnCmpListGetRow(l, i), 0, 50);
    }
    EXPECT_EQ(mnCmpListSelect(l, 3), 1);
    MnCmpRow* r = mnCmpListGetRow(l, 3);
    EXPECT_EQ(r->selected, 1);
    // No icon layout is loaded here, so the arrows are not made; the selection still moves.
    EXPECT_EQ(mnCmpListSelect(l, -1), 0);
    EXPECT_EQ(l->selected, -1);
    EXPECT_EQ(r->selected, 0);
    EXPECT_FALSE(r->arrows[0] && wgtIsVisible(r->arrows[0]));
    mnCmpListDelete(l);
}

}  // namespace
