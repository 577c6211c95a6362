// Menu tasks: phases, the two lists of the frame and the kill rules.
#include "menu_rig.h"

#include "runtime/heap.h"

#include <string>
#include <vector>

namespace {

using MenuTask = mnrig::MenuTest;

std::vector<std::string> gCalls;
int gMainResult = 1;

int initRec(void* work, u32 param, MnTask*) {
    gCalls.push_back("init" + std::to_string(param) + (work ? "w" : ""));
    return 1;
}
int mainRec(void*) {
    gCalls.push_back("main");
    return gMainResult;
}
int endRec(void*) {
    gCalls.push_back("end");
    return 1;
}

TEST_F(MenuTask, PhasesRunOnePerFrameAndOnlyOneAdvances) {
    mnTaskListsCreate();
    struct { int mainResult; int framesToFree; } cases[] = {{1, 3}, {0, -1}, {2, -1}, {-1, -1}};
    for (auto c : cases) {
        gCalls.clear();
        gMainResult = c.mainResult;
        MnTask* t = mnTaskCreate(initRec, mainRec, endRec, 16, 7, "test");
        ASSERT_NE(t, nullptr);
        auto* work = static_cast<u8*>(mnTaskGetWork(t));
        for (int i = 0; i < 16; ++i) EXPECT_EQ(work[i], 0);
        mnTaskAddBegin(t);
        for (int f = 0; f < 6; ++f) mnTaskRunBeginList();
        if (c.framesToFree > 0) {
            EXPECT_EQ(gCalls, (std::vector<std::string>{"init7w", "main", "end"}));
            EXPECT_EQ(mnListCount(mnTaskBeginList()->list), 0);
        } else {
            EXPECT_EQ(gCalls.size(), 6u) << c.mainResult;
            EXPECT_EQ(gCalls.back(), "main");
            EXPECT_EQ(t->phase, 1);
            mnTaskKill(t);
        }
    }
}

TEST_F(MenuTask, NullCallbacksFinishInThreeFramesWithANullWork) {
    mnTaskListsCreate();
    const s32 live = memGetLiveCount(1);
    MnTask* t = mnTaskCreate(nullptr, nullptr, nullptr, 0, 0, "test");
    EXPECT_EQ(mnTaskGetWork(t), nullptr);
    mnTaskAddHook(t);
    mnTaskRunHookList();
    mnTaskRunHookList();
    EXPECT_EQ(mnListCount(mnTaskHookList()->list), 1);
    mnTaskRunHookList();
    EXPECT_EQ(mnListCount(mnTaskHookList()->list), 0);
    EXPECT_EQ(memGetLiveCount(1), live);
}

TEST_F(MenuTask, FreeRefusesAListedTaskAndKillSkipsTheEnd) {
    mnTaskListsCreate();
    gCalls.clear();
    gMainResult = 0;
    MnTask* t = mnTaskCreate(initRec, mainRec, endRec, 4, 1, "test");
    mnTaskAddBegin(t);
    EXPECT_EQ(mnTaskFree(t), -1);
    EXPECT_TRUE(logContains("リストに登録された状態ではobjを解放できません"));
    mnTaskRunBeginList();
    mnTaskRunBeginList();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init1w", "main"}));
    mnTaskKill(t);
    mnTaskRunBeginList();
    EXPECT_EQ(gCalls.size(), 2u);   // no end
    EXPECT_EQ(mnListCount(mnTaskBeginList()->list), 0);
    // A task in no list never runs and frees at once.
    EXPECT_EQ(mnTaskFree(mnTaskCreate(initRec, nullptr, nullptr, 0, 0, "test")), 0);
    EXPECT_EQ(mnTaskFree(nullptr), 0);
}

MnTask* gSpawned = nullptr;
int spawnInit(void*, u32, MnTask*) {
    gCalls.push_back("spawn");
    gSpawned = mnTaskCreate(initRec, mainRec, nullptr, 0, 9, "test");
    mnTaskAddBegin(gSpawned);
    return 1;
}
int killSelf(void* work) {
    gCalls.push_back("killself");
    mnTaskKill(*static_cast<MnTask**>(work));
    return 0;
}
int rememberSelf(void* work, u32, MnTask* self) {
    *static_cast<MnTask**>(work) = self;
    return 1;
}

TEST_F(MenuTask, TasksAppendedDuringAPassRunInItAndSelfKillIsDeferred) {
    mnTaskListsCreate();
    gCalls.clear();
    gMainResult = 0;
    mnTaskAddBegin(mnTaskCreate(spawnInit, nullptr, nullptr, 0, 0, "test"));
    mnTaskRunBeginList();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"spawn", "init9"}));

    const s32 live = memGetLiveCount(1);
    MnTask* k = mnTaskCreate(rememberSelf, killSelf, endRec, sizeof(MnTask*), 0, "test");
    mnTaskAddHook(k);
    gCalls.clear();
    mnTaskRunHookList();
    mnTaskRunHookList();   // main kills its own task: freed after the callback
    mnTaskRunHookList();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"killself"}));
    EXPECT_EQ(mnListCount(mnTaskHookList()->list), 0);
    EXPECT_EQ(memGetLiveCount(1), live);
    mnTaskKill(gSpawned);
}

TEST_F(MenuTask, NoFrameFlagStopsBothLists) {
    mnTaskListsCreate();
    gCalls.clear();
    gMainResult = 0;
    MnTask* a = mnTaskCreate(initRec, mainRec, nullptr, 0, 1, "test");
    MnTask* b = mnTaskCreate(initRec, mainRec, nullptr, 0, 2, "test");
    mnTaskAddBegin(a);
    mnTaskAddHook(b);
    sysBlock().noFrame = 1;
    mnTaskRunBeginList();
    mnTaskRunHookList();
    EXPECT_TRUE(gCalls.empty());
    sysBlock().noFrame = 0;
    mnTaskRunBeginList();
    mnTaskRunHookList();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init1", "init2"}));
    mnTaskKill(a);
    mnTaskKill(b);
}

}  // namespace
