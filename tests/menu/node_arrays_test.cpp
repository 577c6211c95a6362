// Node arrays from layouts: slots, texts through their filters, children
// stopping at the first failure, an empty build, and numbers at anchors.
#include "gfx2d/g2d_rig.h"

#include "font_writer.h"
#include "football/name_text_lists.h"
#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_rig.h"
#include "layout_writer.h"
#include "menu/menu_resources.h"
#include "menu/node_arrays.h"
#include "menu/sprite_tools.h"
#include "runtime/heap.h"

#include <cstring>
#include <string>

namespace {

// Writes one small panel layout in memory and checks what the menu code builds from it. The
// fixture prepares a font, two messages and then the layout that refers to both. A node set makes
// an instance of that layout and fills its arrays from a description, with each text passing
// through a filter. The second test works without a node set and places sprites and digits
// straight from the layout's anchors. Layouts and messages sit in shared tables, so TearDown
// unloads them before the base rig ends.
constexpr u32 kPanel = 0x10480;

struct Nodes : g2d::Rig {
    void SetUp() override {
        Rig::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        // The layout text below takes its font name from slot 23, so that slot gets its glyphs
        // here.
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetForget();
        mnFontSetApply(0, 1);
        lytResetLists();
        ntxListsForget();
        // A layout text refers to a message by group and number in one value: 0x7c * 65536 + 1 =
        // 8126465 is "Name".
        const auto msgs = msgw::writeMessages({{0x7c, {{1, 0, "Name"}, {2, 0, "Club"}}}}, false);
        // The written bytes are in a local vector, so they are copied to a heap block that
        // outlasts SetUp.
        void* m = memAllocAny(u32(msgs.size()));
        std::memcpy(m, msgs.data(), msgs.size());
        ASSERT_EQ(msgBuildTable(0x30014, m, u32(msgs.size()), memGetCurrentHeap()), 1);
        std::string err;
        const auto files = lytw::layoutsFromText(std::string("layout\nfont ") + fontGetName(23) + "\nscene 0 0 30\n"
                                                 "text 1 0 -100 -40 120 16 8126465\ntext 2 0 -100 -20 120 16 8126466\n"   // 0x7c0001, 0x7c0002
                                                 
                                                 "anchor 0 -100 0 60 20\nanchor 1 -120 -60 10 10\nanchor 2 20 0 40 20\n"
                                                 "anim 0 0:1\nend\n",
                                                 &err);
        ASSERT_EQ(files.size(), 1u) << err;
        void* block = memAllocAny(u32(files[0].size()));
        std::memcpy(block, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(kPanel, block, u32(files[0].size()), memGetCurrentHeap()), nullptr);
    }
    void TearDown() override {
        ntxListsFree();
        lytUnload(kPanel);
        msgUnloadAll();
        Rig::TearDown();
    }
};

// What a filter returns becomes the node's text; null leaves the layout's own message standing.
const char* noText(const char*) { return nullptr; }
const char* shout(const char*) { return "CLUB!"; }

TEST_F(Nodes, SlotsTextsAndChildren) {
    MnNodeArray* a = mnNodeArrayCreate(3);
    int dummy[3];
    // Addresses of local ints serve as nodes, so the array must neither read through them nor free
    // them.
    for (int i = 0; i < 3; ++i) mnNodeArraySet(a, i, reinterpret_cast<MnNode*>(&dummy[i]));
    EXPECT_EQ(mnNodeArraySet(a, -1, nullptr), 0);   // full: slot 0 is overwritten
    EXPECT_EQ(mnNodeArrayGet(a, 0), nullptr);
    EXPECT_EQ(mnNodeArraySet(a, 7, nullptr), 7);    // outside: stores nothing
    EXPECT_EQ(mnNodeArrayGet(a, 7), nullptr);
    mnNodeArrayFree(a);

    MnNodeSet* set = mnNodeSetCreate(kPanel, 0);
    ASSERT_NE(mnNodeSetInst(set), nullptr);
    // Each entry joins a slot, a filter and a text id of the layout: slot 1 takes text 2, "Club",
    // which shout replaces.
    const MnNodeTextEntry texts[2] = {{0, noText, 1}, {1, shout, 2}};
    const MnNodeChildEntry kids[2] = {{0, nullptr, 0, 0}, {1, nullptr, 2, 0}};
    MnNodeSetDesc d{};
    d.texts = texts, d.textCount = 2, d.children = kids, d.childCount = 2;
    mnNodeSetBuild(set, &d, 0x10999);   // no such child layout
    MnNodeArray* t = mnNodeSetArray(set, 1);
    ASSERT_EQ(mnNodeArrayCount(t), 2);
    ASSERT_NE(mnNodeArrayGet(t, 0), nullptr);
    ASSERT_NE(mnNodeArrayGet(t, 1), nullptr);
    EXPECT_STREQ(txtGetString(static_cast<TextObj*>(mnNodeArrayGet(t, 0)->object)), "Name");   // the filter gave nothing
    EXPECT_STREQ(txtGetString(static_cast<TextObj*>(mnNodeArrayGet(t, 1)->object)), "CLUB!");
    // Neither child could be made, yet the texts above were built: a failing child does not undo
    // the rest of the set.
    EXPECT_EQ(mnNodeArrayGet(mnNodeSetArray(set, 2), 0), nullptr);
    EXPECT_EQ(mnNodeArrayGet(mnNodeSetArray(set, 2), 1), nullptr);
    // A built set starts hidden, so whoever uses it has to show it.
    EXPECT_FALSE(lytIsVisible(mnNodeSetInst(set)));
    EXPECT_EQ(lytGetLayer(mnNodeSetInst(set)), 3);
    mnNodeSetFree(set);

    MnNodeSet* empty = mnNodeSetCreate(kPanel, 0);
    const MnNodeSetDesc none{};
    mnNodeSetBuild(empty, &none, 0);
    // Without entries there is no array of any kind, but the set still goes to layer 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mnNodeSetArray(empty, i), nullptr);
    EXPECT_EQ(lytGetLayer(mnNodeSetInst(empty)), 3);
    mnNodeSetFree(empty);
    MnNodeSet* missing = mnNodeSetCreate(0x10998, 0);   // a layout that is not loaded
    // The failed load shows as a null instance, which a caller has to test for; the set is freed
    // as usual.
    EXPECT_EQ(mnNodeSetInst(missing), nullptr);
    mnNodeSetFree(missing);
}

TEST_F(Nodes, AnchorsPlaceSpritesAndNumbers) {
    LayoutInst* inst = mnLayoutInstNew(kPanel, 0);
    ASSERT_NE(inst, nullptr);
    lytUpdate(inst);
    SpriteList* list = sprListNew();
    Sprite* s = sprListAdd(list);
    mnSpriteSetAnchorRect(s, inst, 0, 1, nullptr);   // anchor 0 relative to anchor 1
    // The position is the difference between the anchors: x is -100 - (-120) = 20 and y is 0 -
    // (-60) = 60. The width stays anchor 0's own 60.
    EXPECT_EQ(s->corners[0][0], 20.0f);
    EXPECT_EQ(s->corners[0][1], 60.0f);
    EXPECT_EQ(s->corners[3][0] - s->corners[0][0], 60.0f);
    ntxNumberJobStart();
    // The number job has to report 1 before a number is shown; here its first step does.
    ASSERT_EQ(ntxNumberJobStep(), 1);
    Sprite* digits[3] = {sprListAdd(list), sprListAdd(list), sprListAdd(list)};
    // 12 needs two of the three sprites, so the call returns 2 and the spare third one is hidden.
    EXPECT_EQ(mnNodeShowNumber(digits, 12, 3, 0, inst, 2, 1), 2);
    EXPECT_TRUE(sprIsVisible(digits[0]));
    EXPECT_FALSE(sprIsVisible(digits[2]));
    const MnKeyedValue table[2] = {{4, 0, 40}, {9, 0, 90}};
    EXPECT_EQ(mnTableLookup(table, 2, 9), 90);
    // Keys must match exactly: 5 lies between 4 and 9 and gives 0, not a neighbour's value.
    EXPECT_EQ(mnTableLookup(table, 2, 5), 0);
    sprListFree(list);
    lytFreeInst(inst);
}

}  // namespace
