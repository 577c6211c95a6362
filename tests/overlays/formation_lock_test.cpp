// The player lock's list: the side leader's pad moves one member's lock at a
// time over the eleven, and the rows show who holds each player.
#include "overlays/formation/formation_lock.h"
#include "runtime/pad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string all(const SetupViewText& v) {
    std::string s;
    for (int i = 0; i < v.rows; ++i) s += std::string(v.row[i]) + "\n";
    return s;
}

struct LockList : ::testing::Test {
    FmoLockList* l = nullptr;
    void SetUp() override {
        fmoLockListReset();
        // Members 0, 2 and 5 on the left; member 2 is this console.
        const char* names[8] = {"HOST1", nullptr, "GUEST3", nullptr, nullptr, "GUEST6"};
        fmoLockListOpen(0, 0xFFFF, 0b100101, 2, names);
        l = fmoSideLockList(0);
    }
    void TearDown() override {
        press(0);
        fmoLockListEnd();
        fmoLockListReset();
    }
    static void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
    int step(u32 buttons) {
        press(buttons);
        const int r = fmoLockListStep(l);
        press(0);
        return r;
    }
};

TEST_F(LockList, ThePadMovesTheChosenMembersLockAndHandsTheCursorOn) {
    struct Case {
        u32 pad;
        s8 chosen;
        u8 cursor;
        u8 lock0, lock2, lock5;
        int result;
    } cases[] = {
        {PAD_DOWN, 2, 0, 0xFF, 0, 0xFF, 0},      // from no player DOWN takes the first row
        {PAD_UP, 2, 10, 0xFF, 10, 0xFF, 0},      // and UP wraps to the last
        {PAD_DOWN, 2, 0, 0xFF, 0, 0xFF, 0},      // the last wraps to the first
        {PAD_RIGHT, 5, kFmoNoRow, 0xFF, 0, 0xFF, 0},  // the next member on the side (3 and 4 are not)
        {PAD_UP, 5, 10, 0xFF, 0, 10, 0},
        {PAD_RIGHT, 0, kFmoNoRow, 0xFF, 0, 10, 0},    // wrapping past member 7
        {PAD_DOWN, 0, 0, 0, 0xFF, 10, 0},        // onto member 2's player: member 2 takes 0's old one
        {PAD_LEFT, 5, 10, 0, 0xFF, 10, 0},       // back: the cursor sits on that member's lock
        {PAD_CROSS, 5, 10, 0, 0xFF, 10, 1},
    };
    for (const Case& c : cases) {
        const int r = step(c.pad);
        SCOPED_TRACE(::testing::Message() << "pad 0x" << std::hex << c.pad << " to member " << int(c.chosen));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(l->chosen, c.chosen);
        EXPECT_EQ(l->cursorRow, c.cursor);
        EXPECT_EQ(l->lock[0], c.lock0);
        EXPECT_EQ(l->lock[2], c.lock2);
        EXPECT_EQ(l->lock[5], c.lock5);
    }
    // Members off the side were never touched.
    EXPECT_EQ(l->lock[1], 0xFF);
    EXPECT_EQ(l->lock[3], 0xFF);
}

TEST_F(LockList, TheRowsShowTheHoldersAndFollowAPeersLocks) {
    l->lock[0] = 3;
    l->lock[5] = 3;   // as a peer's row may bring it
    l->lock[2] = 14;  // a bench slot
    fmoLockListRefresh(l);
    EXPECT_EQ(l->cursorRow, kFmoNoRow);   // the own lock is off the eleven
    SetupViewText v = fmoLockViewText(*l, 0);
    ASSERT_EQ(v.rows, 2 + kFmoLockRows + 1) << all(v);
    EXPECT_EQ(std::string(v.row[1]), "Moving: GUEST3");
    EXPECT_EQ(std::string(v.row[2 + 3]), "  3 player 4          HOST1, GUEST6");
    EXPECT_EQ(std::string(v.row[2 + kFmoLockRows]), "Bench GUEST3: slot 14");
    l->lock[2] = 7;
    fmoLockListRefresh(l);
    EXPECT_EQ(l->cursorRow, 7);
    v = fmoLockViewText(*l, 0);
    EXPECT_EQ(v.row[2 + 7][0], '>');
    // A member that only watches sees no cursor and no moving row.
    v = fmoLockViewText(*l, 1);
    EXPECT_EQ(all(v).find('>'), std::string::npos) << all(v);
    EXPECT_EQ(all(v).find("Moving"), std::string::npos) << all(v);
    EXPECT_NE(std::string(v.row[0]).find("leader chooses"), std::string::npos);
    // The screen's end forgets the members but keeps the locks for the match.
    fmoLockListEnd();
    EXPECT_EQ(fmoLockBytes(0)[2], 7);
    EXPECT_EQ(fmoSideLockList(0)->chosen, -1);
    EXPECT_EQ(fmoSideLockList(1), fmoSideLockList(9));
}

}  // namespace
