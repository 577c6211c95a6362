/*
 * Fills a table of image slots for the match screens and takes it down again. timgMatchSlotsStep()
 * creates one image set, attaches emblems for the two teams, a group's teams and the official's
 * nation, and notes in each slot what it asked for. The lookups find pictures by slot key, and
 * timgMatchSlotsRelease() detaches by the same notes before it frees the set. Filling and
 * releasing each keep a state that has to be reset before they run again. The shared image sets
 * follow a request, poll and release cycle of their own, and the ball functions hand file ids to
 * the ball model.
 */
#include "football/match_image_slots.h"

#include "competition/career_events.h"
#include "competition/competition_predicates.h"
#include "competition/competition_record.h"
#include "football/match_ball_setup.h"
#include "football/name_text_lists.h"
#include "football/stage_emblems.h"
#include "football/team_images.h"
#include "football/teams.h"
#include "console/log.h"
#include "gfx2d/image_set.h"
#include "menu/menu_resources.h"
#include "overlays/league_prog/league_prog.h"
#include "players/ball_model.h"
#include "players/officials.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "screens/setup/match_officials.h"
#include "screens/setup/setup_flow.h"

namespace {

constexpr u32 kSmall = 1, kLarge = 2;
// Slot keys: 0-1 hold the sides' large emblems, 2-3 their small ones, 4-5 the generated ones, 6-13
// the group's teams and 14 the official; fill() leaves 15 empty.
constexpr u32 kOfficialKey = 14;
constexpr u32 kGroupKey = 6, kGroupTeams = 8;
constexpr OverlayAreaId kProgrammeArea = 6;
constexpr OverlayId kProgrammeOverlay = 19;
constexpr int kMatchSetClass = 2;
constexpr s32 kGeneratedEmblem[2] = {458, 459};
constexpr int kSharedSets[2] = {1, 2};
constexpr u32 kFirstClub = 67, kLastClub = 201, kOwnTeamA = 371, kOwnTeamB = 372;

struct Slots {
    TimgMatchSlot s[kTimgMatchSlots];
    // A zeroed slot would read as team 0, so the slots start out as kTimgEmpty for lookups made
    // before the first fill.
    Slots() {
        for (TimgMatchSlot& t : s) t = TimgMatchSlot{kTimgEmpty, 0, 0};
    }
};
Slots gSlotTable;
TimgMatchSlot (&gSlots)[kTimgMatchSlots] = gSlotTable.s;
MnTeamImgSet* gSet = nullptr;
// gShared is 0 with no request, 1 while the sets are awaited and 2 once the wait is over, loaded
// or not.
u32 gFillState = 0, gReleaseState = 0, gApplied = 0, gShared = 0;
// The shared sets these requests stand for: a set a menu list holds stays with that list.
u32 gSharedOwned = 0;

u32 emblemImageId(u32 size, u32 emblem) { return timgGetIdForEmblem(gSet, int(size), s32(emblem), nullptr, nullptr); }

void emptySlot(u32 key) { gSlots[key] = TimgMatchSlot{kTimgEmpty, 0, 0}; }

// The team is noted even when attaching fails; image id 0 then marks the failure, and
// releaseSlot() still handles the slot.
void attachTeam(u32 key, u32 size, u32 team) {
    gSlots[key].value = team;
    gSlots[key].size = size;
    gSlots[key].imageId = timgAttachTeam(gSet, int(size), team) ? timgGetIdForTeam(gSet, int(size), team, nullptr, nullptr) : 0;
}

// A group match shows the group's teams: the career's by its event, the
// league programme's by the competition's event while the programme is resident.
bool groupMatch() {
    if (gwbGameMode() == GAME_MODE_CAREER) return mdaEventMatchKind() == 2;
    // Has to pass before the group's teams are read: outside the career timgStageTeam() asks the
    // league programme for them.
    if (ovlGetAreaOverlay(kProgrammeArea) != kProgrammeOverlay) return false;
    const u8 kind = mdbEventMatchKind();
    return kind == 6 || kind == 2;
}

void fill() {
    for (u32 k = 0; k < kTimgMatchSlots; ++k) emptySlot(k);
    const MatchSetup* s = mstSetup();
    for (u32 side = 0; side < 2; ++side) {
        const u32 team = s->teamId[side];
        emptySlot(side);
        emptySlot(side + 2);
        emptySlot(side + 4);
        if (team == kTimgEmpty) continue;
        attachTeam(side, kLarge, team);
        attachTeam(side + 2, kSmall, team);
        // Slots 4 and 5 are filled only when the emblem was registered. They note the generated
        // emblem's number, 458 or 459, instead of the team.
        if (timgRegisterEditedEmblem(team)) {
            TimgMatchSlot& g = gSlots[side + 4];
            g.value = u32(kGeneratedEmblem[side]);
            g.size = kLarge;
            g.imageId = timgAttach(gSet, int(kLarge), kGeneratedEmblem[side]) ? kTimgGeneratedImage[side] : 0;
        }
    }
    if (groupMatch())
        for (u32 i = 0; i < kGroupTeams; ++i)
            if (const u32 team = timgStageTeam(i); team != kTimgEmpty) attachTeam(kGroupKey + i, kSmall, team);
    // Without a record or a nation slot 14 stays empty, and the release passes over it.
    if (const OfficialRecord* r = aprGetOfficialRecord(mstOfficials()[0]); r && r->nation != kTimgEmpty) {
        TimgMatchSlot& o = gSlots[kOfficialKey];
        o.value = r->nation;
        o.size = kSmall;
        o.imageId = timgAttachEmblem(gSet, int(kSmall), s32(o.value)) ? emblemImageId(kSmall, o.value) : 0;
    }
    mtdCompEmblemSetCreate();
    mtdCompEmblemSetFill();
    if (mmsGetSpecialFlagA()) ntxBuildTeamAbbrs();
}

// The side emblems go to the stadium scene once; its hooks take nothing here.
void apply() { gApplied = 1; }

// Detaches by what fill() noted, so it must run before the slot is emptied. A generated emblem
// without an image id is detached by its emblem number.
void releaseSlot(u32 key) {
    const TimgMatchSlot& t = gSlots[key];
    if (t.value == kTimgEmpty) return;
    if (key == kOfficialKey) timgDetachOrHandle(gSet, int(t.size), s32(t.value), t.imageId);
    else if ((key == 4 || key == 5) && !t.imageId) timgDetach(gSet, int(t.size), s32(t.value));
    else timgDetachTeamOrHandle(gSet, int(t.size), t.value, t.imageId);
}

}  // namespace

void timgMatchSlotsReset() { gFillState = 0; }

// Returns 0 only when a set already exists at the start: the slots are then kept as they are, and
// the next call finishes. Otherwise one call does all the work, and later calls return 1 until
// timgMatchSlotsReset().
int timgMatchSlotsStep() {
    switch (gFillState) {
    case 0:
        if (gSet) {
            gFillState = 2;
            return 0;
        }
        timgMatchSetCreate(int(kTimgMatchSlots));
        fill();
        apply();
        gFillState = 4;
        return 1;
    case 1:
        fill();
        apply();
        gFillState = 4;
        return 1;
    case 2:
    case 3:
        apply();
        gFillState = 4;
        return 1;
    default: return 1;
    }
}

void timgMatchSlotsReleaseReset() { gReleaseState = 0; }

void timgMatchImagesReset() {
    timgMatchSlotsReset();
    timgMatchSlotsReleaseReset();
}

// The slots go first because detaching needs the set. A second call without a reset does nothing.
int timgMatchSlotsRelease() {
    if (gReleaseState == 0) {
        for (u32 k = 0; k < kTimgMatchSlots; ++k) {
            releaseSlot(k);
            emptySlot(k);
        }
        gReleaseState = 1;
    }
    if (gReleaseState == 1) {
        timgMatchSetFree();
        gApplied = 0;
        gReleaseState = 2;
    }
    return 1;
}

void timgSkipEmblemApply(int on) { gApplied = on == 0 ? 1 : 0; }
int timgMatchSetExists() { return gSet ? 1 : 0; }
MnTeamImgSet* timgMatchSet() { return gSet; }

void timgMatchSetCreate(int n) {
    // Called with the 16 slots, this asks for a set of 32. An existing set is kept, whatever n is.
    if (!gSet) gSet = timgSetCreate(2 * n);
    if (gSet) timgSetClassOf(gSet, kMatchSetClass);
}

void timgMatchSetFree() {
    if (gSet) timgSetFree(gSet);
    gSet = nullptr;
}

u32 timgMatchSlotImage(u32 key) {
    // The generated pictures have fixed ids, so they are answered without looking at the slot.
    if (key == 4 || key == 5) return kTimgGeneratedImage[key - 4];
    if (key >= kTimgMatchSlots) return 0;
    // the official's slot holds an emblem id, not a team
    if (key == kOfficialKey) return emblemImageId(gSlots[key].size, gSlots[key].value);
    return timgGetIdForTeam(gSet, int(gSlots[key].size), gSlots[key].value, nullptr, nullptr);
}

namespace {
// A slot's picture the three ways: the generated emblems by their fixed image
// ids, the official's by its emblem id (key form E), the rest by team.
template <typename Out, typename ByImage, typename ByEmblem, typename ByTeam>
TexHandle* slotPicture(u32 key, Out out, f32* rect, ByImage byImage, ByEmblem byEmblem, ByTeam byTeam) {
    if (key >= kTimgMatchSlots) return nullptr;
    const TimgMatchSlot& t = gSlots[key];
    // Comes before the empty test: the generated pictures are looked up by id even when their slot
    // is empty.
    if (key == 4 || key == 5) return byImage(gSet, kTimgGeneratedImage[key - 4], out, rect);
    if (t.value == kTimgEmpty) return nullptr;
    if (key == kOfficialKey) return byEmblem(gSet, int(t.size), s32(t.value), out, rect);
    return byTeam(gSet, int(t.size), t.value, out, rect);
}
}  // namespace

TexHandle* timgMatchSlotTexture(u32 key, const s16 (**texel)[2], f32* rect) {
    return slotPicture(key, texel, rect, timgGetTexForImage, timgGetTexForEmblem, timgGetTexForTeam);
}

TexHandle* timgMatchSlotInfo(u32 key, const MnSpriteInfo** info, f32* rect) {
    return slotPicture(key, info, rect, timgGetInfoForImage, timgGetInfoForEmblem, timgGetInfoForTeam);
}

TexHandle* timgMatchSetInfoForTeam(int size, u32 team, const MnSpriteInfo** info, f32* rect) {
    return timgGetInfoForTeam(gSet, size, team, info, rect);
}

u32 timgStageTeam(u32 i) {
    if (gwbGameMode() == GAME_MODE_CAREER) {
        // The stage is read only when there is a competition record.
        const StageRecord* r = compRecord() ? compStageRecord(compCurrentStage()) : nullptr;
        return r && i < r->teams ? compStageTeamId(i) : kTimgEmpty;
    }
    return lpoStageTeamId(i);
}

u32 timgMatchSlotValue(u32 key) { return key < kTimgMatchSlots ? gSlots[key].value : kTimgEmpty; }
const TimgMatchSlot* timgMatchSlot(u32 key) { return key < kTimgMatchSlots ? &gSlots[key] : nullptr; }

int timgRegisterEditedEmblem(u32 team) {
    u8 colours[8];
    u8 design = 0;
    // Only these teams have their own colours and design read; the rest register with 0xff colours
    // and design 0.
    const bool own = (team >= kFirstClub && team <= kLastClub) || team == kOwnTeamA || team == kOwnTeamB;
    const u8* a = own ? dbTeamEmblemColours(TeamId(team), 0) : nullptr;
    const u8* b = own ? dbTeamEmblemColours(TeamId(team), 1) : nullptr;
    // Four bytes of the first colour list, then four of the second; a missing list is filled with
    // 0xff.
    for (int i = 0; i < 4; ++i) {
        colours[i] = a ? a[i] : 0xff;
        colours[4 + i] = b ? b[i] : 0xff;
    }
    if (own) design = dbTeamEmblemDesign(TeamId(team));
    return timgSetEditedEmblem(s32(dbTeamEmblemIdClub(TeamId(team))), design, colours);
}

// Does nothing while an earlier request is still open. With a match set present no file is loaded,
// and the poll reports ready at once.
void timgSharedResRequest() {
    if (gShared != 0) return;
    gSharedOwned = 0;
    if (!gSet)
        for (int i = 0; i < 2; ++i) {
            // Bit i of gSharedOwned belongs to entry i of kSharedSets. If a menu list holds set 1
            // but not set 2, only set 2 is loaded, the mask becomes 2, and the release leaves set
            // 1 alone.
            if (imsIsLoaded(kSharedSets[i]) && mnResUseCount(MN_RES_IMAGESET, u32(kSharedSets[i])) > 0) continue;
            imsLoadCur(kSharedSets[i]);
            gSharedOwned |= 1u << i;
        }
    gShared = 1;
}

// Returns 0 only while a request is waiting and the loader is still busy.
int timgSharedResPoll() {
    if (gShared != 1) return 1;
    if (gSet || (imsIsLoaded(kSharedSets[0]) && imsIsLoaded(kSharedSets[1]))) {
        gShared = 2;
        return 1;
    }
    // A file that failed to load is not waited for: the match shows no picture of it.
    if (!fileAllDone()) return 0;
    logf("timg: the shared image sets did not load; the match goes on without them");
    // Counts as ready all the same, so that the release still handles the sets this request owns.
    gShared = 2;
    return 1;
}

void timgSharedResRelease() {
    if (gShared == 2)
        for (int i = 0; i < 2; ++i)
            if (gSharedOwned & (1u << i)) imsUnload(kSharedSets[i]);
    gShared = 0;
    gSharedOwned = 0;
}

// Gives up once the loader is idle, like timgSharedResPoll(), but leaves the request state alone.
int timgImageSetsRegistered() {
    if (imsIsLoaded(kSharedSets[1]) && imsIsLoaded(kSharedSets[0])) return 1;
    if (!fileAllDone()) return 0;
    logf("timg: image sets 2 and 1 are not in; the team images go on without them");
    return 1;
}

// Pictures made from the sets keep their own texture memory; only pictures
// not made yet go with the sets.
void timgExtraSetsRelease() { timgSharedResRelease(); }

// Unloads set 2 if it is owned and leaves set 1 loaded. The ownership mask is cleared, so a later
// release does not unload set 1 either.
void timgSharedResReleaseKeep() {
    if (gShared == 2 && (gSharedOwned & 2u)) imsUnload(kSharedSets[1]);
    gShared = 0;
    gSharedOwned = 0;
}

void timgBallFiles(u32 ball, u32* fileA, u32* fileB) {
    static constexpr u8 kLater[14] = {24, 26, 30, 32, 36, 38, 40, 44, 46, 20, 22, 28, 34, 42};
    if (ball > 23) ball = 9;
    // Balls 0-9 have their file pairs in order; later ones go through the table. Ball 3 gives
    // 0x10006 and 0x10007, ball 12 gives 0x1001e and 0x1001f.
    const u32 a = ball < 10 ? 2 * ball : kLater[ball - 10];
    if (fileA) *fileA = 0x10000 + a;
    if (fileB) *fileB = 0x10000 + a + 1;
}

// Limits the number first, so that the database, the variant and the files agree on one ball: 40
// becomes 9 for all three.
void timgSetMatchBall(u32 ball) {
    if (ball > 23) ball = 9;
    dbSetMatchBall(u8(ball));
    u32 a = 0, b = 0;
    timgBallFiles(ball, &a, &b);
    pmdBallSetVariant(u8(ball));
    pmdBallSetFiles(a, b);
}

// Drops the pointer to the set without freeing it.
void timgMatchSlotsResetForTest() {
    for (u32 k = 0; k < kTimgMatchSlots; ++k) emptySlot(k);
    gSet = nullptr;
    gFillState = gReleaseState = gApplied = gShared = gSharedOwned = 0;
}
