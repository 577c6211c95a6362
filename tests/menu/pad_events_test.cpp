// Pad events: the remap, newest-first dispatch with its results, the modal
// protocol and the slot table.
#include "menu_rig.h"

#include "net/online_dialog.h"
#include "runtime/pad.h"

#include <string>
#include <vector>

namespace {

using PadEvents = mnrig::MenuTest;

// Bit 16 and up hold combined directions: UP with RIGHT gives bit 16 alone, replacing the two
// single bits, while opposite or three directions give nothing. The filter keeps one direction and
// one button separately, so CIRCLE, DOWN and SQUARE leave bits 1 and 11. START sets bits 14 and 15
// unfiltered, and just 14 with the filter.
TEST_F(PadEvents, RemapAndTheOneButtonFilter) {
    struct { u32 in; int filter; u32 out; } cases[] = {
        {PAD_UP, 0, 1u << 0},
        {PAD_LEFT, 1, 1u << 3},
        {PAD_UP | PAD_RIGHT, 0, 1u << 16},
        {PAD_DOWN | PAD_LEFT, 0, 1u << 19},
        {PAD_UP | PAD_DOWN, 0, 0},
        {PAD_UP | PAD_LEFT | PAD_RIGHT, 0, 0},
        {PAD_START, 0, 3u << 14},
        {PAD_START, 1, 1u << 14},
        {PAD_CROSS | PAD_TRIANGLE, 0, (1u << 5) | (1u << 6)},
        {PAD_CROSS | PAD_TRIANGLE, 1, 1u << 6},
        {PAD_CIRCLE | PAD_DOWN | PAD_SQUARE, 1, (1u << 1) | (1u << 11)},
        {PAD_RS_UP, 0, 1u << 20},
        {PAD_RS_LEFT | PAD_RS_RIGHT, 0, (1u << 23) | (1u << 22)},
        {PAD_RS_LEFT | PAD_RS_RIGHT, 1, 1u << 22},   // ranked as directions: 22 before 23
        {PAD_L3 | PAD_R3, 0, 0},
    };
    for (auto c : cases) EXPECT_EQ(mnPadEvRemap(c.in, c.filter), c.out) << std::hex << c.in << " " << c.filter;
}

std::vector<std::string> gLog;
// Indexed by the number packed with tag(), so tags must stay within 0 to 7. The values outlive a
// test, so each test sets the entries its handlers return.
int gResult[8];
// Zero can mean "delete nothing" because slot ids start at 1.
int gDeleteOnCall = 0;   // slot to delete from inside handler 0

// Logs "who@index", then returns the result the test chose for that handler. The deletion happens
// before the return, so the dispatcher goes on with a list that changed under it.
int rec(int index, void* user, int slot) {
    const int who = int(reinterpret_cast<intptr_t>(user));
    gLog.push_back(std::to_string(who) + "@" + std::to_string(index));
    if (who == 0 && gDeleteOnCall) mnPadEvDelete(gDeleteOnCall);
    (void)slot;
    return gResult[who];
}
// Carries a small number in the user pointer; rec casts it back and nothing dereferences it.
void* tag(int i) { return reinterpret_cast<void*>(intptr_t(i)); }

TEST_F(PadEvents, NewestFirstWithConsumeAndRemoveResults) {
    startPadEvents();
    const int circle = mnPadEvIndex(0, MN_EV_CIRCLE, MN_PADEV_PRESSED);
    // The newer handler's result decides two things: 1 consumes the event, 0 passes it on, 2
    // passes it on and removes the handler, 3 consumes it and removes the handler.
    struct { int newer; std::vector<std::string> calls; bool newerStays; } cases[] = {
        {1, {"1@" + std::to_string(circle)}, true},
        {0, {"1@" + std::to_string(circle), "2@" + std::to_string(circle)}, true},
        {2, {"1@" + std::to_string(circle), "2@" + std::to_string(circle)}, false},
        {3, {"1@" + std::to_string(circle)}, false},
    };
    for (const auto& c : cases) {
        const int older = mnPadEvSet(0, MN_EV_CIRCLE, MN_PADEV_PRESSED, rec, tag(2));
        const int newer = mnPadEvSet(0, MN_EV_CIRCLE, MN_PADEV_PRESSED, rec, tag(1));
        gResult[1] = c.newer;
        gResult[2] = 1;
        gLog.clear();
        mnPadEvCall(0, MN_EV_CIRCLE, MN_PADEV_PRESSED);
        EXPECT_EQ(gLog, c.calls) << c.newer;
        gLog.clear();
        // With the older handler gone, a second call logs one entry if the newer one survived its
        // result and none if it was removed.
        mnPadEvDelete(older);
        // Back to plain consuming, so that the second call cannot itself remove the handler.
        gResult[1] = 1;
        mnPadEvCall(0, MN_EV_CIRCLE, MN_PADEV_PRESSED);
        EXPECT_EQ(gLog.size(), c.newerStays ? 1u : 0u) << c.newer;
        // For results 2 and 3 this slot is already free. No handler was registered in between, so
        // the id cannot belong to another one.
        mnPadEvDelete(newer);
    }
    gLog.clear();
    mnPadEvCall(0, MN_EV_CIRCLE, MN_PADEV_PRESSED);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(PadEvents, AHandlerDeletedDuringDispatchIsNotCalled) {
    startPadEvents();
    const int oldest = mnPadEvSet(0, MN_EV_CROSS, MN_PADEV_PRESSED, rec, tag(2));
    const int middle = mnPadEvSet(0, MN_EV_CROSS, MN_PADEV_PRESSED, rec, tag(3));
    mnPadEvSet(0, MN_EV_CROSS, MN_PADEV_PRESSED, rec, tag(0));
    // Every handler passes the event on, so only the deletion can keep the middle one out of the
    // log.
    gResult[0] = gResult[2] = gResult[3] = 0;
    gDeleteOnCall = middle;
    gLog.clear();
    mnPadEvCall(0, MN_EV_CROSS, MN_PADEV_PRESSED);
    // Reset before any later dispatch, since rec would otherwise delete that slot again whenever
    // handler 0 runs.
    gDeleteOnCall = 0;
    const std::string i = std::to_string(mnPadEvIndex(0, MN_EV_CROSS, 0));
    EXPECT_EQ(gLog, (std::vector<std::string>{"0@" + i, "2@" + i}));
    // The freed slot goes back to the head of the free list: the next handler takes it.
    EXPECT_EQ(mnPadEvSet(0, MN_EV_CROSS, MN_PADEV_PRESSED, rec, tag(3)), middle);
    (void)oldest;
}

// A modal part: its CIRCLE closes it and unlocks the screen below.
int gModalSlot = 0;
// Clearing comes first, while the screen's handler still holds its lock, so it takes the modal's
// own slot and spares the screen's. The unlock is then only queued.
int modalClose(int, void*, int) {
    gLog.push_back("modal");
    mnPadEvClearUnlocked();
    mnPadEvUnlockAll();
    return 1;
}

TEST_F(PadEvents, ModalPartLocksTheScreenAndItsUnlockWaitsForTheNextDispatch) {
    startPadEvents();
    mnPadEvSet(0, MN_EV_CIRCLE, MN_PADEV_PRESSED, rec, tag(1));   // the screen
    gResult[1] = 1;
    // The lock reaches the slots that exist now. The modal's handler must be registered after it,
    // or it would be locked too.
    mnPadEvLockAll();                                             // modal opens
    gModalSlot = mnPadEvSet(0, MN_EV_CIRCLE, MN_PADEV_PRESSED, modalClose, nullptr);
    MnPadEvWork* work = mnPadEvGetWork();
    ASSERT_NE(work, nullptr);

    gLog.clear();
    mnPadEvPost(0, MN_PADEV_PRESSED, MN_EV_CIRCLE);
    mnTaskRunBeginList();
    EXPECT_EQ(gLog, (std::vector<std::string>{"modal"}));   // the screen does not see the closing press
    EXPECT_EQ(mnPadEvSlotGet(gModalSlot)->handler, nullptr);

    gLog.clear();
    mnPadEvPost(0, MN_PADEV_PRESSED, MN_EV_CIRCLE);
    mnTaskRunBeginList();
    EXPECT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].substr(0, 2), "1@");

    // A posted kind of 4 queues nothing: the frame only applies unlocks.
    mnPadEvLockAll();
    mnPadEvUnlockAll();
    gLog.clear();
    mnPadEvPost(0, 4, MN_EV_CIRCLE);
    mnTaskRunBeginList();
    EXPECT_TRUE(gLog.empty());
    mnPadEvCall(0, MN_EV_CIRCLE, MN_PADEV_PRESSED);
    EXPECT_EQ(gLog.size(), 1u);   // the unlock went through in that frame
}

TEST_F(PadEvents, LocksStackAndTheExceptionMaskIsLeftAlone) {
    startPadEvents();
    const int up = mnPadEvSet(1, MN_EV_UP, MN_PADEV_REPEAT, rec, tag(1));
    const int start = mnPadEvSet(1, MN_EV_START, MN_PADEV_PRESSED, rec, tag(2));
    // The mask has one bit per event, so START keeps a lock count of 0 through both locks below
    // while UP collects 2.
    mnPadEvSetLockException(1u << MN_EV_START);
    mnPadEvLockAll();
    mnPadEvLockPad(1);
    EXPECT_EQ(mnPadEvSlotGet(up)->lockCount, 2);
    EXPECT_EQ(mnPadEvSlotGet(start)->lockCount, 0);
    // One queued unlock against two locks leaves the slot locked. The next one, with pad -1
    // covering pad 1 as well, makes it count as unlocked even before the queue is applied.
    mnPadEvUnlockAll();
    EXPECT_EQ(mnPadEvSlotIsUnlocked(up), 0);
    mnPadEvUnlockPad(-1);
    EXPECT_EQ(mnPadEvSlotIsUnlocked(up), 1);
    mnPadEvApplyUnlocks();
    EXPECT_EQ(mnPadEvSlotGet(up)->lockCount, 0);
    // A slot released with unlocks queued leaves a hole the next apply skips.
    mnPadEvLockAll();
    mnPadEvUnlockAll();
    mnPadEvDelete(up);
    mnPadEvApplyUnlocks();
    // The exempt slot was never locked, and the unlocks must not take its count below 0.
    EXPECT_EQ(mnPadEvSlotGet(start)->lockCount, 0);
}

TEST_F(PadEvents, AFullTableRefusesCleanlyAndReusesTheFreedId) {
    startPadEvents();
    std::vector<int> ids;
    // Spreads the handlers over pads, events and kinds until no slot is free; i = 100, for
    // example, lands on pad 4, event 4, kind 0.
    for (int i = 0; i < kMnPadEvSlots; ++i) ids.push_back(mnPadEvSet(i % 8, i % 24, (i / 24) % 4, rec, tag(1)));
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), kMnPadEvSlots);
    EXPECT_EQ(mnPadEvSet(0, 0, 0, rec, tag(1)), -1);
    EXPECT_EQ(mnPadEvSetDecoded(0, 0, 0, [](int, int, int, int) { return 0; }), -1);
    mnPadEvDelete(ids[100]);
    EXPECT_EQ(mnPadEvSet(0, 0, 0, rec, tag(1)), ids[100]);
    EXPECT_EQ(mnPadEvSet(0, 0, 0, nullptr, nullptr), -1);
    // A positioned insert before a free slot takes nothing.
    mnPadEvDelete(ids[7]);
    EXPECT_EQ(mnPadEvTableSet(mnPadEvGetTable(), 5, rec, ids[7], nullptr), -1);
    // Getting this id back shows that the refused insert left the free list as it was.
    EXPECT_EQ(mnPadEvSet(0, 0, 0, rec, tag(1)), ids[7]);
}

int gDecoded[4];
TEST_F(PadEvents, DecodedHandlersGetPadBitAndKind) {
    startPadEvents();
    // The lambda captures nothing, so it hands its arguments to the test through the global array.
    const int id = mnPadEvSetDecoded(5, MN_EV_L1, MN_PADEV_RELEASED, [](int pad, int bit, int kind, int slot) {
        gDecoded[0] = pad, gDecoded[1] = bit, gDecoded[2] = kind, gDecoded[3] = slot;
        return 1;
    });
    mnPadEvCall(5, MN_EV_L1, MN_PADEV_RELEASED);
    EXPECT_EQ(gDecoded[0], 5);
    EXPECT_EQ(gDecoded[1], MN_EV_L1);
    EXPECT_EQ(gDecoded[2], MN_PADEV_RELEASED);
    EXPECT_EQ(gDecoded[3], id);
}

TEST_F(PadEvents, NothingIsPolledWhileTheNetworkErrorDialogIsOpen) {
    startPadEvents();
    MnPadEvTable* t = mnPadEvGetTable();
    // An acknowledged error would keep the dialog from opening, so the mark is cleared before the
    // code is set.
    onlClearErrorAck();
    onlSetErrorCode(0x80410d0c);
    EXPECT_EQ(onlMessageDialog(kOnlMsgLinkLost), 0);
    ASSERT_EQ(onlIsErrorDialogOpen(), 1);
    mnPadEvPoll(t, mnPadEvGetWork());
    EXPECT_EQ(t->pendingCount, 0);
    onlCloseErrorDialog();
    EXPECT_EQ(onlIsErrorDialogOpen(), 0);
    // From here on there is no table: the getter gives null and registering gives -1.
    mnPadEvQuit();
    EXPECT_EQ(mnPadEvGetTable(), nullptr);
    EXPECT_EQ(mnPadEvSet(0, 0, 0, rec, nullptr), -1);
    mnPadEvLockAll();   // no table: nothing happens
}

}  // namespace
