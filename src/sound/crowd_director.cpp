/*
 * Runs the crowd's sound processes as small state machines on the sound director's node pool.
 * crwdInit opens the director and puts nodes on its run list, and crwdFrame then gives the nodes
 * on that list one turn per call. A state moves its node on with crwdSetState, and a killed node
 * returns to the free list after the walk. Most nodes own a static area in gWork, where word 9
 * holds the variant now playing and word 10 its cue, so crwdFindPeer can tell one process what
 * another is playing.
 */
#include "sound/crowd_director.h"

#include "football/crowd_queries.h"
#include "menu/now_loading.h"
#include "net/online.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_processes.h"

#include <cstring>

namespace {

// Crowd cues by level (columns 0-3); read as SoundIds every entry posts in class 4.
constexpr u32 kCueTable[kDirectorCues][4] = {
    {0x861478c9, 0x861078c9, 0x860c7897, 0x84087833}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {0x8c1400ca, 0x841078ca, 0x840c7898, 0x84087834}, {0x8c1400d4, 0x841078d4, 0x840c78a2, 0x8408783e},
    {0x8e1400db, 0x8e1000db, 0x8e0c00a9, 0x8e080045}, {0x8e1400dc, 0x8e1000dc, 0x8e0c00aa, 0x8e080046},
    {0x8e1400dd, 0x8e1000dd, 0x8e0c00ab, 0x8e080047}, {0x8c1400cd, 0x841078cd, 0x840c789b, 0x84087837},
    {0x8c1400ce, 0x841078ce, 0x840c789c, 0x84087838}, {0x8c1400cf, 0x841078cf, 0x840c789d, 0x84087839},
    {0x8c1400d5, 0x841078d5, 0x840c78a3, 0x8408783f}, {0x8c1400d6, 0x841078d6, 0x840c78a4, 0x84087840},
    {0x8c1400d7, 0x841078d7, 0x840c78a5, 0x84087841}, {0x8c1400d8, 0x841078d8, 0x840c78a6, 0x84087842},
    {0x8c1400d9, 0x841078d9, 0x840c78a7, 0x84087843}, {0x8c1400f0, 0x841078f0, 0x840c78be, 0x8408785a},
    {0x8c1400f1, 0x841078f1, 0x840c78bf, 0x8408785b}, {0x8e1400df, 0x8e1000df, 0x8e0c00ad, 0x8e080049},
    {0x8c1400e3, 0x841078e3, 0x840c78b1, 0x8408784d}, {0x8c1400e4, 0x841078e4, 0x840c78b2, 0x8408784e},
    {0x8c1400e5, 0x841078e5, 0x840c78b3, 0x8408784f}, {0x8c1400e6, 0x841078e6, 0x840c78b4, 0x84087850},
    {0x8c1400e0, 0x841078e0, 0x840c78ae, 0x8408784a}, {0x8c1400e1, 0x841078e1, 0x840c78af, 0x8408784b},
    {0x8c1400e2, 0x841078e2, 0x840c78b0, 0x8408784c}, {0x8c1400cb, 0x841078cb, 0x840c7899, 0x84087835},
    {0x8e1400de, 0x8e1000de, 0x8e0c00ac, 0x8e080048}, {0x8c1400da, 0x841078da, 0x840c78a8, 0x84087844},
    {0x841478e7, 0x841078e7, 0x840c78b5, 0x84087851}, {0x841478e8, 0x841078e8, 0x840c78b6, 0x84087852},
    {0x841478e9, 0x841078e9, 0x840c78b7, 0x84087853}, {0x8c1400ec, 0x841078ec, 0x840c78ba, 0x84087856},
    {0x8c1400cc, 0x841078cc, 0x840c789a, 0x84087836}, {0x8c1400ea, 0x841078ea, 0x840c78b8, 0x84087854},
    {0x8c1400eb, 0x841078eb, 0x840c78b9, 0x84087855}, {0x8c1400d2, 0x8c1000d2, 0x8c0c00a0, 0x8c0b803c},
    {0x8c1400d3, 0x8c1000d3, 0x8c0c00a1, 0x8c0b803d}, {0x8c1400ed, 0x841078ed, 0x840c78bb, 0x840bf857},
    {0x8c1400ee, 0x841078ee, 0x840c78bc, 0x840bf858}, {0x8c1400ef, 0x8c1000ef, 0x8c0c00bd, 0x8c0b8059},
    {0x8c1400f2, 0x8c1000f2, 0x8c0c00c0, 0x8c0b805c}, {0x8c1400f3, 0x8c1000f3, 0x8c0c00c1, 0x8c08005d},
    {0x84140228, 0x841001f6, 0x840c01c4, 0x84080192}, {0, 0, 0, 0},
    {0x8e1400f4, 0x8e1000f4, 0x8e0c00c2, 0x8e09805e}, {0x8c1400f5, 0x8c1000f5, 0x8c0c00c3, 0x8c0b805f},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
};

// Indexed by 3 * a + b in crwdLevelFor: a = 1, b = 2 reads entry 5 and gives level 3. Level 0
// comes from entry 0 alone.
constexpr u32 kLevelTable[13] = {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
constexpr u8 kSidePairs[6][2] = {{1, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 0}};
// crwdSpawn appends at the tail, so this is also the order of turns within a frame, and an earlier
// process gets the first claim on a cue that several share. Process 38 is absent because it runs
// instead of these in the ending.
constexpr int kSpawnOrder[] = {0, 5, 6, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 4,
                               26, 27, 28, 29, 30, 31, 34, 35, 36, 41, 42, 43, 47};
constexpr int kEndingProcess = 38;

CrowdWork gWork[kCrowdProcessIds];
int gForceFullCrowd = 0;

// Adapts a function without a node argument to the state signature. It sets no other state, so it
// runs again on its next turn.
int gmoCrowdProcessState(DirectorNode*) {
    gmoCrowdProcess();
    return 0;
}

int gRunning = -1;   // the process whose state runs now, for the cue log
constexpr DirectorOps kCrowdOps = {crwdStart, nullptr, crwdFrame, nullptr, gmoCrowdClose};

}  // namespace

int crwdRunningProcess() { return gRunning; }

CrowdWork* crwdWork(int id) { return id >= 0 && id < kCrowdProcessIds ? &gWork[id] : nullptr; }
// The mask keeps the column within 0 to 3 for whatever level is passed; a cue outside the table
// gives 0.
u32 crwdCueOf(int level, int cue) { return cue >= 0 && cue < kDirectorCues ? kCueTable[cue][level & 3] : 0; }

// A negative sum turns into a large unsigned index, so it falls to level 3 like one past the
// table.
int crwdLevelFor(int a, int b) {
    const u32 i = u32(3 * a + b);
    return i < 13 ? int(kLevelTable[i]) : 3;
}

void crwdInit() {
    // A second call while the director is active would spawn the processes twice.
    if (sdirGet()->active) return;
    sdirOpen(kCrowdOps);
    crwdSpawnAll();
    crwdStartChant();
    crwdSpawn(gmoCrowdProcessState, 32, nullptr);
    crwdSpawn(crwdScene44, 44, nullptr);
    crwdSpawn(crwdScene45, 45, nullptr);
    crwdSpawn(crwdScene46, 46, nullptr);
    sdirSetHook(crwdReadyHook);
    // An online start does not consume the request in crwdStart, so it is dropped here and cannot
    // reach a later match.
    gForceFullCrowd = 0;
}

// Fixes the crowd level first, because the cue column copied below depends on it. Online play
// takes level 3 before a forced full crowd is looked at, and the forced request is used up once.
void crwdStart() {
    CrowdFields* c = crwdFields();
    const MatchSetup* s = mstSetup();
    if (onlIsOnline()) c->crowdLevel = 3;
    else if (gForceFullCrowd) {
        c->crowdLevel = 3;
        gForceFullCrowd = 0;
    } else c->crowdLevel = u8(crwdLevelFor(s->matchCondition[0], s->matchCondition[1]));
    SoundDirector* d = sdirGet();
    d->mode = gwbGameMode() == GAME_MODE_USER_MUSIC ? 0 : 1;
    for (int i = 0; i < kDirectorCues; ++i) d->cues[i] = kCueTable[i][c->crowdLevel & 3];
    crwdSetSideFlags(c->sideFlag, s->crowdOption, gwbGet()->run.controlMode);
}

// Mode 1 takes row 1 and mode 3 takes the row given by index; other modes take row 0. Mode 3 with
// index 2 gives flags 0 and 1. An index outside 0 to 5 counts as 0.
int crwdSetSideFlags(u8* flags, int mode, int index) {
    if (mode >= 4) mode = 0;
    if (index >= 6 || index < 0) index = 0;
    const u8* pair = mode == 1 ? kSidePairs[1] : mode == 3 ? kSidePairs[index] : kSidePairs[0];
    flags[0] = pair[0];
    flags[1] = pair[1];
    return 1;
}

void crwdForceFullCrowd(int flag) { gForceFullCrowd = flag; }

// A turn does one thing: count down the delay, test for resuming, or run the state. A resumed node
// therefore runs its state from the next frame on. A node spawned during the walk lands before the
// head and still gets its turn in the same walk.
void crwdFrame(SoundDirector* d) {
    if (urecNoPendingNotice() == 0) return;
    // All processes wait until the hook answers nonzero; after that the hook is not asked again
    // unless hookFlag is set anew.
    if (d->hookFlag) {
        if (!d->hook || d->hook() == 0) return;
        d->hookFlag = 0;
    }
    DirectorNode* head = d->runHead;
    for (DirectorNode* n = head->next; n != head; n = n->next) {
        if (n->delay) {
            n->delay--;
        } else if (n->suspended) {
            if (n->resumeTest && n->resumeTest(n)) {
                n->suspended = 0;
                n->resumeTest = nullptr;
            }
        } else if (n->state) {
            gRunning = n->id;
            n->state(n);
            gRunning = -1;
        }
    }
    // Unlinking waits for this second pass so that the first walk never follows a link of a freed
    // node. The next pointer is saved because n->next is about to point into the free list.
    for (DirectorNode* n = head->next; n != head;) {
        DirectorNode* next = n->next;
        if (n->killed) {
            n->prev->next = n->next;
            n->next->prev = n->prev;
            n->prev = nullptr;
            n->killed = 0;
            n->next = d->freeHead->next;
            d->freeHead->next = n;
        }
        n = next;
    }
}

// Takes the first free node and appends it to the run list. Returns null when the pool is used up,
// which callers must expect.
DirectorNode* crwdSpawn(int (*state)(DirectorNode*), int id, CrowdWork* work) {
    SoundDirector* d = sdirGet();
    DirectorNode* f = d->freeHead;
    DirectorNode* n = f->next;
    if (!n || n == f) return nullptr;
    f->next = n->next;
    n->state = state;
    n->killed = 0;
    n->delay = 0;
    n->id = s16(id);
    n->work = work;
    DirectorNode* head = d->runHead;
    n->prev = head->prev;
    n->next = head;
    head->prev->next = n;
    head->prev = n;
    return n;
}

// Marks the node and no more: it stays linked until the end of crwdFrame, so a node killed before
// its turn still gets that turn.
void crwdKill(DirectorNode* node) { node->killed = 1; }
void crwdSetState(DirectorNode* node, int (*state)(DirectorNode*)) { node->state = state; }

// crwdFrame clears the suspension when resumeTest answers nonzero. With a null test it does not
// resume the node.
void crwdSuspend(DirectorNode* node, int (*resumeTest)(DirectorNode*)) {
    node->resumeTest = resumeTest;
    node->suspended = 1;
}

// The whole pool is scanned, sentinels and free nodes too: an id once spawned
// reads as running until its node is used again.
int crwdIsRunning(int id) {
    for (const DirectorNode& n : sdirGet()->nodes)
        if (n.id == id) return 1;
    return 0;
}

// Processes without a work area (the engine's own and the scene-code
// processes) play no cues and are passed over.
int crwdFindPeer(const DirectorNode* node, u32 key) {
    // Word 10 keeps its old cue after a process falls silent, so word 9 has to be checked as well.
    // A null node excludes nobody from the search.
    const DirectorNode* head = sdirGet()->runHead;
    for (const DirectorNode* n = head->next; n != head; n = n->next)
        if (n != node && n->work && n->work->w[9] != kCrowdNone && n->work->w[10] == key) return 1;
    return 0;
}

// The first condition with a nonzero answer wins, and that answer becomes the variant in word 9,
// so the order of the list is its priority. Word 0 holds the list's length.
int crwdTestStartList(DirectorNode* node) {
    CrowdWork* w = node->work;
    if (!w || !w->startList) return 0;
    for (u32 i = 0; i < w->w[0]; ++i)
        if (const int r = w->startList[i] ? w->startList[i]() : 0) {
            w->w[9] = u32(r);
            return 1;
        }
    return 0;
}

// Word 2 holds the length of this list; one nonzero answer is enough, and nothing is stored.
int crwdTestStopList(DirectorNode* node) {
    CrowdWork* w = node->work;
    if (!w || !w->stopList) return 0;
    for (u32 i = 0; i < w->w[2]; ++i)
        if (w->stopList[i] && w->stopList[i]()) return 1;
    return 0;
}

int crwdReadyHook() { return ovlGetAreaOverlay(kGmoArea) == kGmoOverlay && mnNowLoadingGetStat() == 1 ? 1 : 0; }

int crwdSpawnAll() {
    if (flowGetMode(0) == FLOW_ENDING) {
        crwdSpawn(crwdFirstState, kEndingProcess, &gWork[kEndingProcess]);
        return 1;
    }
    for (int id : kSpawnOrder) crwdSpawn(crwdFirstState, id, &gWork[id]);
    return 1;
}

// An empty crowd, level 0, gets no chants. The node has no work area, so crwdFindPeer passes over
// it.
int crwdStartChant() {
    if (crwdFields()->crowdLevel != 0) crwdSpawn(chantFirstState, 1, nullptr);
    return 1;
}

// Callers divide by this rate, so an unset rate of 0 becomes 30.
int crwdFps() {
    const u8 r = gwbGet()->logicFrameRate;
    return r ? r : 30;
}
