// The stand-in overlays: their images, binding on load, the calling rule and
// the answers of every entry point.
#include "overlays/overlay_rig.h"

#include "console/codemap.h"
#include "console/log.h"
#include "football/match_team_data.h"
#include "runtime/game_work.h"
#include "runtime/flow_state.h"
#include "overlays/bootset/bootset.h"
#include "overlays/career/career.h"
#include "overlays/common/mode_roster.h"
#include "overlays/competition/competition.h"
#include "overlays/database/database_lang.h"
#include "overlays/defaultdataset/defaultdataset.h"
#include "overlays/enter/enter.h"
#include "overlays/formation/formation.h"
#include "overlays/game/game.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/memorycard/memorycard.h"
#include "overlays/netlib/netlib.h"
#include "overlays/game/area9_screen_hooks.h"
#include "overlays/result/result_screen.h"
#include "overlays/select/select.h"
#include "overlays/select1/select1.h"
#include "overlays/title/title.h"
#include "runtime/pad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

class StandIns : public ovlrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        flowSetAttractOn(0);   // the title's own choice after its steps, not the hold
        putAllStandIns();
    }
    void TearDown() override {
        flowSetAttractOn(1);
        Rig::TearDown();
    }
    // Gives the registered object itself rather than a copy, since the tests compare its address
    // with what stiBound returns.
    static const StandIn& si(const char* name) {
        const StandIn* s = stiFind(name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
};

// Builds the image of one overlay and checks its bytes against a layout worked out by hand: a
// 64-byte header, the text, then the data. The addresses in it are absolute, so the expected
// values hold only for the base of area 9.
TEST(StandInImage, LaysOutHeaderTextAndDataAsTheLoaderReadsThem) {
    const StandIn& s = *stiFind("bootset");
    const std::vector<u8> img = stiImageBuild(s);
    // The text is 0x20 bytes of magic, slot count and name, two 4-byte slots and one 4-byte table
    // entry: 0x2C in all. The table therefore starts 0x28 into the text, and with the 0x40 header
    // before it lies at 0x08ED1868 and ends at 0x08ED186C, the last two words of the header below.
    const u32 base = 0x08ED1800;  // area 9
    // Header: sizes and the initialiser table, absolute.
    const u32 text = 0x20 + 4 * 2 + 4 * 1;
    ASSERT_EQ(img.size(), 64 + text + s.dataSize);
    // Numbers are stored low byte first. Each size is written here as a single byte, so this
    // comparison suits only a text and a data size below 256.
    const u8 header[32] = {'Q', 'O', 'V', 'L', 0, 0, 0, 0, 0, 0, 0, 0,
                           u8(text), 0, 0, 0,                       // first part
                           u8(s.dataSize), 0, 0, 0,                 // second part
                           0, 0, 0, 0,                              // zero-initialised
                           0x68, 0x18, 0xED, 0x08,                  // table at base + 0x40 + 0x28
                           0x6C, 0x18, 0xED, 0x08};
    EXPECT_EQ(std::memcmp(img.data(), header, 32), 0);
    // Text: magic, slot count, name, one slot per function, then the table
    // naming slot 0 (the initialiser) by its address.
    const u8* t = img.data() + 64;
    EXPECT_EQ(std::memcmp(t, "QSTI", 4), 0);
    EXPECT_EQ(rdU32(t + 4), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(t + 8), "bootset");
    EXPECT_EQ(rdU32(t + 0x20), 0u);
    EXPECT_EQ(rdU32(t + 0x24), 1u);
    // The slots start 0x20 into the text, which is 0x60 into the image once the 0x40 header is
    // counted. Slot 0 therefore lies at base + 0x60, and stiSlotAddr has to reach the same
    // address.
    EXPECT_EQ(rdU32(t + 0x28), base + 0x60);
    EXPECT_EQ(stiSlotAddr(base, 0), base + 0x60);
}

TEST(StandInImage, EveryOverlayWithAFileHasOneStandInThatFitsItsArea) {
    u32 n = 0;
    const StandIn* const* all = stiAll(&n);
    std::set<s32> overlays;
    std::set<std::string> names;
    for (u32 i = 0; i < n; i++) {
        const StandIn& s = *all[i];
        EXPECT_TRUE(overlays.insert(s.overlay).second) << s.name;
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        EXPECT_EQ(ovlAreaFixedBase(s.area), ovlAreaFixedBase(kOvlDefaultTable[s.overlay].area)) << s.name;
        EXPECT_EQ(s.area, s32(kOvlDefaultTable[s.overlay].area)) << s.name;
        // Zero-initialised data takes no room in the image but does in the area, so it counts
        // towards the limit along with header, text and data.
        EXPECT_LE(64 + stiTextSize(s) + s.dataSize + s.zeroSize, ovlAreaCapacity(s.area)) << s.name;
    }
    for (s32 id = 1; id < kOvlCount - 1; id++)
        EXPECT_EQ(overlays.count(id), id == 28 ? 0u : 1u) << id;  // 69, the file list, is the loader's
}

// Follows one slot address through its life: nothing there before the load, the title's function
// after it, nothing after a clear, and another overlay's function once that one is loaded in the
// same area.
TEST_F(StandIns, LoadBindsTheFunctionsAtTheirSlotsAndClearUnbindsThem) {
    const StandIn& s = si("title");
    const u32 base = ovlAreaBase(9);
    EXPECT_EQ(codemap::lookup<int(int)>(stiSlotAddr(base, 1)), nullptr);
    ASSERT_EQ(loadNow(30), 1);
    EXPECT_EQ(stiBound(9), &s);
    EXPECT_EQ(codemap::lookup<int(int)>(stiSlotAddr(base, 1)), &ttoChoice);
    EXPECT_EQ(codemap::lookup<void()>(stiSlotAddr(base, 2)), &ttoLeave);
    // The lookup also compares the function type: slot 1 holds an int(int), so asking for a void()
    // finds nothing even though the address is bound.
    EXPECT_EQ(codemap::lookup<void()>(stiSlotAddr(base, 1)), nullptr);  // wrong signature
    // Drives the title through its slot addresses alone: slot 0 is called for the full number of
    // steps, after which slot 1 has to answer 1.
    for (u32 i = 0; i < kTtoChoiceSteps; i++) codemap::call<void>(stiSlotAddr(base, 0));
    EXPECT_EQ(codemap::call<int>(stiSlotAddr(base, 1), 0), 1);
    ovlClearArea(9);
    EXPECT_EQ(stiBound(9), nullptr);
    EXPECT_FALSE(codemap::isRegistered(stiSlotAddr(base, 1)));
    // Another overlay of the area replaces the binding.
    ASSERT_EQ(loadNow(30), 1);
    // This time the area is only released, not cleared, before the next overlay is loaded over it.
    ovlReleaseArea(9);
    ASSERT_EQ(loadNow(31), 1);
    EXPECT_EQ(stiBound(9), &si("bootset"));
    EXPECT_EQ(codemap::lookup<int()>(stiSlotAddr(base, 1)), &bsoRun);
}

TEST_F(StandIns, InitialisersRunFromTheImageTable) {
    ASSERT_EQ(loadNow(17), 1);
    EXPECT_EQ(lpoUserTeamId(), 0xffffu);  // set by the initialiser: zeroed data would read 0
    EXPECT_EQ(lpoStageTeamId(0), 67u);
}

// Uses bsoRun as a probe for kept state: on a fresh image the first call answers 0 and the next
// one 1. A 1 therefore means that the earlier state survived, and a 0 that the image is new or the
// overlay is not resident.
TEST_F(StandIns, StateLivesInTheArea) {
    u8* park = mem::ptr<u8>(ovlrig::kScratch);
    ASSERT_EQ(loadNow(31), 1);
    EXPECT_EQ(bsoRun(), 0);
    // Clearing and reloading starts afresh.
    ovlClearArea(9);
    ASSERT_EQ(loadNow(31), 1);
    EXPECT_EQ(bsoRun(), 0);
    // A parked image keeps its state across a clear and a restore.
    ASSERT_EQ(ovlSaveImage(31, park), 1);
    ovlClearArea(9);
    EXPECT_EQ(bsoRun(), 0);  // not resident
    ASSERT_EQ(ovlRestoreImage(31, park), 1);
    EXPECT_EQ(bsoRun(), 1);
    // Released, the entries refuse; loaded again without reading, the state is back.
    ovlReleaseArea(9);
    EXPECT_EQ(bsoRun(), 0);
    // Plain ovlLoad has to succeed on the spot here, with no frames run for a read, because the
    // released image still lies in the area.
    ASSERT_EQ(ovlLoad(31), 1);
    EXPECT_EQ(bsoRun(), 1);
    // A release while another area's load overwrites the image: read again, fresh state.
    ASSERT_EQ(loadNow(37), 1);
    // Marks the image with a nonzero flow level. If the old bytes were taken up again after the
    // other overlay's load, the last check would read 7 instead of 0.
    gmoFlowSet(1, 7);
    ovlReleaseArea(10);
    ASSERT_EQ(loadNow(38), 1);  // league_common over the same area
    ovlReleaseArea(10);
    ASSERT_EQ(loadNow(37), 1);
    EXPECT_EQ(gmoFlowGet(1), 0);
}

// The loop starts at 1, so it makes one step fewer than needed and the choice stays 0 throughout;
// the single step after it tips the answer to 1. Asking doesn't use the choice up, as the second
// call shows, but ttoLeave starts the count again.
TEST_F(StandIns, TitleOffersItsChoiceAfterItsSteps) {
    ASSERT_EQ(loadNow(30), 1);
    for (u32 i = 1; i < kTtoChoiceSteps; i++) {
        ttoStep();
        ASSERT_EQ(ttoChoice(0), 0) << i;
    }
    ttoStep();
    EXPECT_EQ(ttoChoice(0), 1);
    EXPECT_EQ(ttoChoice(2), 1);
    ttoLeave();
    ttoStep();
    EXPECT_EQ(ttoChoice(0), 0);  // a fresh wait
}

// Pad 0 holds exactly these buttons from now on.
void press(u16 held) {
    PadState* p = const_cast<PadState*>(padGetState(0));
    p->status = 0;
    // The raw button word is inverted, with a 0 bit for a held button: press(0) stores 0xFFFF.
    // padDerive has to follow each change of the word, since the raw fields are all that is set
    // here.
    p->buttons = u16(~held);
    padDerive(0);
}

// Each round takes three steps: no button, CIRCLE, then the button under test. The final 1 is owed
// to the button only as long as kTtoChoiceSteps is greater than 3, otherwise the wait alone could
// give it. ttoLeave then resets the title for the next button.
TEST_F(StandIns, TitleOffersItsChoiceAtOnceOnStartOrCross) {
    padInit();
    ASSERT_EQ(loadNow(30), 1);
    for (u16 button : {u16(PAD_START), u16(PAD_CROSS)}) {
        press(0);
        ttoStep();
        EXPECT_EQ(ttoChoice(1), 0);
        press(PAD_CIRCLE);
        ttoStep();
        EXPECT_EQ(ttoChoice(1), 0);
        press(button);
        ttoStep();
        EXPECT_EQ(ttoChoice(1), 1) << button;
        ttoLeave();
    }
    press(0);
    padShutdown();
}

// Checks the game overlay's records through its entry points: flow levels, the trace of hook calls
// and the values kept by the set-up calls. The order matters, because the trace count of 6 relies
// on no other traced hook having run since the load.
TEST_F(StandIns, GameKeepsFlowLevelsAndTracesItsHooks) {
    ASSERT_EQ(loadNow(37), 1);
    GmoRecords* r = gmoRecords();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(mem::addrOf(r) % 4, 0u);
    EXPECT_TRUE(mem::contains(r, sizeof(GmoRecords)));
    EXPECT_EQ(r->viewEnabled, 1);
    gmoFlowSet(0, 3);
    gmoFlowSet(2, 9);
    // Advancing adds one to the level, so the 9 set above reads back as 10. Levels outside the
    // valid range read as 0, and setting one is ignored.
    gmoFlowAdvance(2);
    gmoFlowSet(4, 1);  // no such level
    EXPECT_EQ(gmoFlowGet(0), 3);
    EXPECT_EQ(gmoFlowGet(2), 10);
    EXPECT_EQ(gmoFlowGet(4), 0);
    EXPECT_EQ(gmoFlowGet(-1), 0);
    gmoFlowBegin();
    EXPECT_EQ(gmoFlowGet(0), 0);
    EXPECT_EQ(gmoFlowGet(2), 0);
    gmoPreFrame();
    gmoPlayReset();
    gmoPlayRestart();
    gmoViewReset();
    gmoPostFrame();
    gmoStepHook(8, 0x08804010);
    ASSERT_EQ(r->hookCount, 6u);
    const u8 order[] = {GMO_HOOK_PRE_FRAME, GMO_HOOK_PLAY_RESET, GMO_HOOK_PLAY_RESTART, GMO_HOOK_VIEW_RESET,
                        GMO_HOOK_POST_FRAME, GMO_HOOK_STEP};
    EXPECT_EQ(std::memcmp(r->hookTrace, order, 6), 0);
    EXPECT_EQ(r->lastStep, 8);
    // Makes four more calls than the trace can hold, on top of the six already there. The last
    // place must hold the set-up hook, and the fields checked after this must still work.
    for (u32 i = 0; i < kGmoHookTraceSize + 4; i++) gmoSetupHook();
    EXPECT_EQ(r->hookTrace[kGmoHookTraceSize - 1], GMO_HOOK_SETUP);
    gmoRegisterCallbackB(0x08804020, 0, 1);
    EXPECT_EQ(r->callbackB, 0x08804020u);
    EXPECT_EQ(r->callbackBValues[1], 1);
    gmoNetSetup(573);
    EXPECT_EQ(r->netSetup, 573);
    gmoLocalSetup();
    // A local set-up takes back the network value: 573 gives way to -1, not to 0.
    EXPECT_EQ(r->netSetup, -1);
    gmoReplayFlagSet(1);
    EXPECT_EQ(gmoReplayAnswer() & 1, 1u);
    gmoMatchViewEnable(0);
    EXPECT_EQ(r->viewEnabled, 0);
    ovlClearArea(10);
    // The records live in the area, so after the clear the entry gives null and the pointer r
    // taken earlier must no longer be used.
    EXPECT_EQ(gmoRecords(), nullptr);
}

// Covers the range, a rough evenness and the repeatability of the game's random numbers. A range
// of 0 or 1 can only give 0.
TEST_F(StandIns, GameRandomStaysInRangeAndReplays) {
    ASSERT_EQ(loadNow(37), 1);
    EXPECT_EQ(gmoRandom(0), 0u);
    std::vector<u32> first;
    u32 seen[5] = {};
    for (int i = 0; i < 500; i++) {
        const u32 r = gmoRandom(5);
        ASSERT_LT(r, 5u);
        seen[r]++;
        first.push_back(r);
    }
    // 500 draws over five values average 100 each, so a floor of 60 allows for chance but catches
    // a value that hardly ever comes up.
    for (u32 c : seen) EXPECT_GT(c, 60u);
    EXPECT_EQ(gmoRandom(1), 0u);
    // A fresh load starts the same stream again; so does the seed.
    ovlClearArea(10);
    ASSERT_EQ(loadNow(37), 1);
    // Repeats the zero-range draw made before the first 500, so both streams are compared from the
    // same position whether or not such a draw uses up a number.
    EXPECT_EQ(gmoRandom(0), 0u);
    for (int i = 0; i < 500; i++) ASSERT_EQ(gmoRandom(5), first[size_t(i)]) << i;
    gmoRandomSeed(7);
    const u32 a = gmoRandom(1000);
    gmoRandomSeed(7);
    EXPECT_EQ(gmoRandom(1000), a);
}

// A session of kind 1 needs no button: it answers 0 for kFmoSessionPolls polls and then 1. The
// answer 255 at the top is that of an overlay in which no session was begun yet.
TEST_F(StandIns, FormationSessionRunsThenFinishes) {
    ASSERT_EQ(loadNow(27), 1);
    EXPECT_EQ(fmoSessionPoll(), 255);  // nothing begun
    fmoSessionBegin(1, -1);
    for (u32 i = 0; i < kFmoSessionPolls; i++) EXPECT_EQ(fmoSessionPoll(), 0);
    EXPECT_EQ(fmoSessionPoll(), 1);
    fmoSessionEnd();
    EXPECT_EQ(fmoSessionPoll(), 1) << "an ended session keeps its answer";
    fmoSessionBegin(1, -1);
    EXPECT_EQ(fmoSessionPoll(), 0) << "until the next begins";
    fmoSessionEnd();
    u8* w0 = static_cast<u8*>(fmoSideWork(0));
    u8* w1 = static_cast<u8*>(fmoSideWork(1));
    ASSERT_NE(w0, nullptr);
    // The two sides' work blocks lie back to back, so the second starts exactly one block size
    // after the first. Both have to end inside area 3, and a side other than 0 or 1 gets null.
    EXPECT_EQ(w1 - w0, s32(kFmoSideWorkSize));
    EXPECT_TRUE(mem::contains(w1 + kFmoLineupOffset, 358));
    EXPECT_LT(mem::addrOf(w1) + kFmoSideWorkSize, ovlAreaBase(3) + ovlAreaSize(3));
    EXPECT_EQ(fmoSideWork(2), nullptr);
}

// The pre-match page waits for its answer: CROSS plays, TRIANGLE leaves;
// other buttons and idle frames keep it up.
TEST_F(StandIns, FormationPreMatchPageWaitsForItsAnswer) {
    padInit();
    ASSERT_EQ(loadNow(27), 1);
    struct {
        s32 kind;
        u16 button;
        int answer;
    } cases[] = {{3, PAD_CROSS, 1}, {0x13, PAD_TRIANGLE, 255}, {0x35, PAD_CROSS, 1}, {5, PAD_TRIANGLE, 255}};
    // The answer of the round before is still kept when the next session begins, so the idle polls
    // also show that fmoSessionBegin cleared it.
    for (auto c : cases) {
        fmoSessionBegin(c.kind, -1);
        press(0);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(fmoSessionPoll(), 0) << c.kind;
        press(PAD_CIRCLE);
        EXPECT_EQ(fmoSessionPoll(), 0);
        press(0);
        EXPECT_EQ(fmoSessionPoll(), 0);
        press(c.button);
        int r = 0;
        // The button is down for the first poll only. The answer may take up to three polls to
        // arrive, and the loop stops at the first one that isn't 0.
        for (int i = 0; i < 3 && r == 0; ++i) {
            r = fmoSessionPoll();
            press(0);
        }
        EXPECT_EQ(r, c.answer) << c.kind;
        EXPECT_EQ(fmoSessionPoll(), c.answer) << "the answer stands until the session ends";
        fmoSessionEnd();
        EXPECT_EQ(fmoSessionPoll(), c.answer) << "kept after the end, for the load step that asks again";
    }
    padShutdown();
}

// Every entry point answers while its overlay is resident, and gives its
// neutral value when it is not.
TEST_F(StandIns, EveryEntryAnswersOnlyWhileResident) {
    struct Case {
        const char* entry;
        OverlayId overlay;
        std::function<s64()> call;
        s64 resident;
        s64 neutral;
    };
    // Turns a pointer into a number the table can hold: 1 when it points into the given area, 0
    // when it is null or lies elsewhere.
    auto ptrIn = [](void* p, OverlayAreaId a) -> s64 {
        const u32 addr = mem::addrOf(p);
        return p && addr >= ovlAreaBase(a) && addr < ovlAreaBase(a) + ovlAreaCapacity(a) ? 1 : 0;
    };
    // Several rows fold calls into one number. lpoStageTeamId adds 74 for place 7 to 0xffff for
    // place 8, which has no team. The squad ids follow 6000 + (team - 202) * 23 + place: team 210,
    // place 3 gives 6000 + 184 + 3 = 6187. Rows with equal resident and neutral values, such as
    // enoStart, tell the cases apart only by the log check in the loop below.
    const Case cases[] = {
        {"bsoRun", 31, [] { bsoRun(); return bsoRun(); }, 1, 0},
        {"ddsStep", 42, [] { int r = 0; for (int i = 0; i < 20 && !r; ++i) { r = ddsStep(); frames(); } return r; }, 1, 0},
        {"ttoChoice", 30, [] { for (u32 i = 0; i < kTtoChoiceSteps; i++) ttoStep(); return ttoChoice(1); }, 1, 0},
        {"lpoModeFrame", 17, [] { return lpoModeFrame(); }, 0, 0},
        {"lpoProgState", 17, [] { lpoSetProgState(2); return lpoProgState(); }, 2, 0},
        {"lpoModePlayerRecord", 17, [&] { return ptrIn(lpoModePlayerRecord(0x7003), 5); }, 1, 0},
        {"lpoModePlayerSlot", 17, [] { return lpoModePlayerSlot(0x7003) & 0xff; }, 3, 255},
        {"lpoOwnsPlayer", 17, [] { return lpoOwnsPlayer(0x701F); }, 1, 0},
        {"lpoModeTeamPlayerId", 17, [] { return lpoModeTeamPlayerId(311, 4, 0); }, 0x7004, 0},
        {"lpoSquadPlayerId", 17, [] { return lpoSquadPlayerId(203, 1); }, 6024, 0},
        {"lpoSquadShirtNumber", 17, [] { lpoSetSquadShirtNumber(100, 3, 17); return lpoSquadShirtNumber(100, 3); }, 17, 255},
        {"lpoUserTeamId", 17, [] { return lpoUserTeamId(); }, 0xffff, 0xffff},
        {"lpoPlayerCondition", 17, [] { return lpoPlayerCondition(0, 0); }, 2, 0},
        {"lpoSquadOrder", 17, [] { return lpoSquadOrder(0, 5); }, 5, 0},
        {"lpoCupTeamCount", 17, [] { return lpoCupTeamCount(lpoCurrentStage()); }, 8, 0},
        {"lpoStageTeamId", 17, [] { return lpoStageTeamId(7) + lpoStageTeamId(8); }, 74 + 0xffff, 0xffff * 2},
        {"lcoPlayerRecord", 38, [&] { return ptrIn(lcoPlayerRecord(6919), 10) + (lcoPlayerRecord(6920) ? 1 : 0); }, 1, 0},
        {"lcoCompetitionId", 38, [] { lcoSetCompetitionId(14); return lcoCompetitionId(); }, 14, 0},
        {"lcoModeBit0", 38, [] { return lcoModeBit0(6000) + lcoModeBit4(6000, 0); }, 0, 0},
        {"lcoModeValueA", 38, [] { return lcoModeValueA(6000, 0) + lcoModeValueB(6000); }, -2, -2},
        {"lcoModeValueC", 38, [] { return lcoModeValueC(6000); }, 255, 255},
        {"cmoModePlayerRecord", 47, [&] { return ptrIn(cmoModePlayerRecord(6500), 13); }, 1, 0},
        {"cmoPlayerAbilities", 48, [&] { return ptrIn(cmoPlayerAbilities(6500), 13); }, 1, 0},
        {"cmoSpecialPlayerAbilities", 49, [&] { return ptrIn(cmoSpecialPlayerAbilities(), 13); }, 1, 0},
        {"cmoTeamPlayerId", 47, [] { return cmoTeamPlayerId(241, 22); }, 6919, 0},
        {"cmoUserTeamPlayerId", 49, [] { return cmoUserTeamPlayerId(2); }, 6002, 0},
        {"faoModePlayerRecord", 39, [&] { return s64(faoModePlayerRecord(6001) != nullptr); }, 0, 0},
        {"faoCareerPlayerRecord", 39, [&] { return ptrIn(faoCareerPlayerRecord(), 10); }, 1, 0},
        {"faoPlayerRecord", 39, [&] {
             // Player 0x7000 is the career's own, and his record has to lie 52 bytes into the
             // career record; 6001 must give null and add nothing. The test of own keeps the sum
             // at 0 while there is no career record.
             u8* own = static_cast<u8*>(faoCareerPlayerRecord());
             return s64(own && faoPlayerRecord(0x7000) == own + 52) + s64(faoPlayerRecord(6001) != nullptr);
         }, 1, 0},
        {"faoTeamPlayerInfo", 39, [] { return faoTeamPlayerInfo(202, 0) + faoTeamPlayerInfo(204, 0); }, 0x7000, 0},
        {"faoTeamShirtNumber", 39, [] { return faoTeamShirtNumber(202, 9); }, 10, 255},
        {"faoSituationCode", 39, [] { return faoSituationCode(); }, 0, 14},
        {"faoModeValueC", 39, [] { return faoModeValueC(0x7000) + faoModeBit1(0x7000, 0); }, 255, 255},
        {"faoIsOwnPlayer", 36, [] { return faoIsOwnPlayer(0, 0) * 10 + faoIsOwnPlayer(1, 0); }, 10, 0},
        {"sloPlayerRecord", 41, [&] { return ptrIn(sloPlayerRecord(6100), 10); }, 1, 0},
        {"sloSquadPlayerId", 41, [] { return sloSquadPlayerId(210, 3); }, 6187, 0},
        {"sloStepDone", 41, [] { return sloStepDone(); }, 1, 0},
        {"fmoSessionPoll", 27, [] { fmoSessionBegin(1, -1); return fmoSessionPoll(); }, 0, 0},
        {"fmoSideWork", 27, [&] { return ptrIn(fmoSideWork(1), 3); }, 1, 0},
        {"nloMemberRecord", 24, [&] { void* p = nloMemberRecord(); return p ? ptrIn(p, 8) * 0x10000 + *static_cast<u16*>(p) : -1; }, 0x1ffff, -1},
        {"nloStatusFlag", 24, [] { return nloStatusFlag(); }, 1, 0},
        {"nloRequestDone", 24, [] { nloSessionCommand(5); return nloRequestDone(0); }, 1, 0},
        {"nloNetFrameBegin", 24, [] { return nloNetFrameBegin(0); }, 1, 0},
        {"nloShirtNumberSide0", 24, [] { return nloShirtNumberSide0(0) + nloShirtNumberSide1(0); }, 510, 510},
        {"nloControllerInfo", 24, [] { return s64(nloControllerInfo(0, 0) != nullptr); }, 0, 0},
        {"mcoStep", 25, [] { mcoBegin(); mcoOpen(); mcoStep(); mcoStep(); return mcoStep() * 10 + mcoFlagA() + mcoFlagB(); }, 10, 0},
        {"enoStart", 29, [] { enoStart(); enoKickoffSetup(); enoPeriodStart(); return 1; }, 1, 1},
        {"s1oAttractChoose", 26, [] { s1oAttractBegin(); s1oAttractLoad(); s1oAttractLoaded(); s1oAttractChoose(2); s1oAttractLoadMore(); s1oAttractRelease(); return 1; }, 1, 1},
        {"dboRegionTable", 5, [&] { return ptrIn(const_cast<RegionRecord*>(dboRegionTable()), 1); }, 1, 0},
        {"gmoFlowGet", 37, [] { gmoFlowSet(1, 5); gmoFlowAdvance(1); return gmoFlowGet(1); }, 6, 0},
        {"gmoPlayerSlot", 37, [] {
             // Both sides are pointed at entry 0 so that the slots don't depend on an earlier
             // case. Order place 17 answers 17 but place 18 answers 255, which makes 272; not
             // resident, both answer 255, which makes 510.
             gwbGet()->run.sideEntryIndex[0] = gwbGet()->run.sideEntryIndex[1] = 0;
             return gmoPlayerSlot(1, mtdSideTeam(1)->order[17]) + gmoPlayerSlot(0, mtdSideTeam(0)->order[18]);
         }, 17 + 255, 510},
        {"gmoScreenReady", 37, [] { return gmoScreenReady() + gmoSequenceExit() + gmoResetReady(); }, 3, 0},
        {"gmoReplayAnswer", 37, [] { return gmoReplayAnswer() + gmoReplayActive() + gmoFrameTakeover() + gmoFrameAbort() + gmoFramePost(); }, 0, 0},
        {"gmoStartQuery", 37, [] { return gmoStartQuery(0); }, 0, 0},
    };
    logCapture(true);
    for (const Case& c : cases) {
        const OverlayAreaId area = ovlGetArea(c.overlay);
        // Rows share areas, so whatever the row before left behind is cleared first. Emptying the
        // log as well ties the message checked below to this row's own call.
        ovlClearArea(area);
        logClearCaptured();
        EXPECT_EQ(c.call(), c.neutral) << c.entry << " (not loaded)";
        EXPECT_TRUE(logContains("not resident")) << c.entry;
        ASSERT_EQ(loadNow(c.overlay), 1) << c.entry;
        ASSERT_EQ(ovlIsAreaReady(area), 1) << c.entry;
        EXPECT_EQ(c.call(), c.resident) << c.entry;
        ovlReleaseArea(area);
        EXPECT_EQ(c.call(), c.neutral) << c.entry << " (released)";
        ovlClearArea(area);
    }
    logCapture(false);
}

// A side select in a match: the result overlay in area 9 is not ready for the
// fade back until its page was handed back; any other overlay there is.
TEST_F(StandIns, ResultOverlayIsReadyOnceItsPageIsHandedBack) {
    EXPECT_EQ(a9oSideScreenReady(), 1);   // area 9 empty
    ASSERT_EQ(loadNow(kRsoOverlay), 1);
    EXPECT_EQ(a9oSideScreenReady(), 1);   // nothing asked
    a9oSideScreenHook(0);
    EXPECT_EQ(a9oSideScreenReady(), 0);
    EXPECT_EQ(a9oSideScreenReady(), 0);
    a9oSideScreenHook(1);
    EXPECT_EQ(a9oSideScreenReady(), 1);
    EXPECT_EQ(a9oSideScreenReady(), 1);
    a9oSideScreenHook(1);                 // a hand-back without a hide changes nothing
    EXPECT_EQ(a9oSideScreenReady(), 1);
    // Another overlay in the area has nothing to wait for.
    a9oSideScreenHook(0);
    ovlClearArea(kRsoArea);
    ASSERT_EQ(loadNow(31), 1);
    EXPECT_EQ(a9oSideScreenReady(), 1);
}

// Loads two language overlays in turn into area 1 and reads their tables. The last letter of each
// name tells which language is resident.
TEST_F(StandIns, LanguageOverlayHoldsRegionAndEmblemTables) {
    ASSERT_EQ(loadNow(3), 1);  // database_f
    const RegionRecord* r = dboRegionTable();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(mem::addrOf(r), kDboRegionTableAddr);
    // The ids cover one, two and three digits, as names are padded to three: 0 gives "Team 000",
    // 66 gives "Team 066" and 202 stays "Team 202".
    for (u32 t : {0u, 66u, 67u, 202u, 241u, 372u}) {
        ASSERT_TRUE(mem::contains(r[t].name.addr, 16)) << t;
        EXPECT_EQ(std::string(r[t].name.get()).substr(0, 8), "Team " + std::string(t < 10 ? "00" : t < 100 ? "0" : "") + std::to_string(t));
        EXPECT_EQ(std::string(r[t].name.get()).back(), 'f');
    }
    // The offset is stored relative to 144, so for team 67 it is 67 - 144 = -77. The emblem id
    // wraps at 144 instead: team 202 gets 202 - 144 = 58.
    EXPECT_EQ(r[67].emblemOffset + 144, 67);
    EXPECT_EQ(r[202].emblemId, 202 % 144);
    ASSERT_NE(dboEmblemNames(), nullptr);
    EXPECT_STREQ(dboEmblemNames()[5].name.get(), "Emblem 005 f");
    // Another language replaces the tables in the same place.
    ovlClearArea(1);
    ASSERT_EQ(loadNow(14), 1);  // database_u
    // The table address is the same for both languages, so the old pointer stays usable but now
    // reads the new language's names.
    EXPECT_EQ(dboRegionTable(), r);
    EXPECT_EQ(std::string(r[10].name.get()).back(), 'u');
}

}  // namespace
