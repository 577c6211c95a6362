// Menu lists and the header pool.
#include "menu_rig.h"

#include <vector>

namespace {

using MenuList = mnrig::MenuTest;

TEST_F(MenuList, PoolGrowsByBlocksAndSearchesTheNewestFirst) {
    std::vector<MnList*> got;
    for (int i = 0; i < 62; ++i) got.push_back(mnListCreate());
    EXPECT_EQ(mnListPoolState().totalHeaders, 62);
    EXPECT_EQ(mnListPoolState().freeHeaders, 0);
    EXPECT_EQ(got[1], got[0] + 1);   // lowest free slot first
    MnList* second = mnListCreate();
    EXPECT_EQ(mnListPoolState().totalHeaders, 124);
    EXPECT_EQ(mnListPoolState().blocks.count, 2);
    // A released header of the old block is reused only after the new block fills.
    mnListFree(got[5]);
    MnList* next = mnListCreate();
    EXPECT_EQ(next, second + 1);
    for (MnList* l : got) ASSERT_NE(l, nullptr);
}

TEST_F(MenuList, EmptyBlocksGoBackOnlyOnEveryThirtySecondRelease) {
    std::vector<MnList*> a;
    for (int i = 0; i < 62; ++i) a.push_back(mnListCreate());
    MnList* b = mnListCreate();   // second block
    for (int i = 0; i < 31; ++i) mnListFree(a[size_t(i)]);
    EXPECT_EQ(mnListPoolState().blocks.count, 2);
    mnListFree(b);                // 32nd release: the second block is empty and goes
    EXPECT_EQ(mnListPoolState().blocks.count, 1);
    EXPECT_EQ(mnListPoolState().totalHeaders, 62);
    for (int i = 31; i < 62; ++i) mnListFree(a[size_t(i)]);   // 63rd release: the block stays
    EXPECT_EQ(mnListPoolState().blocks.count, 1);
    EXPECT_EQ(mnListPoolState().freeHeaders, 62);
    mnListFree(mnListCreate());   // 64th: now it goes
    EXPECT_EQ(mnListPoolState().blocks.count, 0);
    EXPECT_EQ(mnListPoolState().totalHeaders, 0);
}

struct Rec {
    int tag;
    MnListNode node;
};

TEST_F(MenuList, LinkingMovesNodesAndWalksSurviveRemoval) {
    MnList* l1 = mnListCreate();
    MnList* l2 = mnListCreate();
    Rec r[4];
    for (int i = 0; i < 4; ++i) {
        r[i].tag = i;
        mnListNodeInit(&r[i].node, &r[i]);
    }
    mnListAppend(l1, &r[0].node);
    mnListAppend(l1, &r[1].node);
    mnListPrepend(l1, &r[2].node);   // 2 0 1
    mnListAppend(l2, &r[0].node);    // moves out of l1
    EXPECT_EQ(mnListCount(l1), 2);
    EXPECT_EQ(mnListCount(l2), 1);
    EXPECT_EQ(mnListHead(l1), &r[2].node);
    EXPECT_EQ(l1->tail, &r[1].node);
    EXPECT_EQ(mnListNodeOwner(&r[0].node), l2);

    // Inserting before a node in no list leaves the new node unlinked.
    EXPECT_EQ(mnListInsertBefore(&r[3].node, &r[0].node), nullptr);
    EXPECT_EQ(mnListNodeOwner(&r[0].node), nullptr);
    EXPECT_EQ(mnListCount(l2), 0);
    EXPECT_EQ(l2->head, nullptr);

    mnListInsertAfter(&r[2].node, &r[3].node);   // 2 3 1
    mnListAppend(l1, &r[0].node);                // 2 3 1 0
    static std::vector<int> seen;
    seen.clear();
    EXPECT_EQ(mnListForEach(l1, [](MnListNode* n) {
                  seen.push_back(static_cast<Rec*>(n->data)->tag);
                  mnListRemove(n);
                  return 0;
              }),
              4);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 0}));
    EXPECT_EQ(mnListCount(l1), 0);
    EXPECT_EQ(l1->head, nullptr);
    EXPECT_EQ(l1->tail, nullptr);
    // A walk stops after the first non-zero result, counting that node.
    for (auto& x : r) mnListAppend(l1, &x.node);
    EXPECT_EQ(mnListForEach(l1, [](MnListNode* n) { return static_cast<Rec*>(n->data)->tag == 1 ? 1 : 0; }), 2);
    EXPECT_EQ(mnListForEach(nullptr, [](MnListNode*) { return 0; }), 0);
}

}  // namespace
