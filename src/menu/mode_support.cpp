/*
 * Turns the current mode, competition or event into display names and a loading panel set, and
 * supplies small state helpers that advance one step per call. The name routines pick a message,
 * league, event or team text and fall back to a single space. The loading set is chosen by
 * mnLoadStagePick, kept in a file variable and read back by the getters; a pending override
 * replaces one choice. Counters, tweens and nested steps keep their state in the caller's struct,
 * and their routines accept a null pointer.
 */
#include "menu/mode_support.h"

#include "competition/mode_data_queries.h"
#include "football/derby.h"
#include "football/match_image_slots.h"
#include "football/teams.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_format.h"
#include "menu/ui_colour.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_predicates.h"

#include <algorithm>
#include <cstdio>

namespace {

int gLoadStage = 0;
int gLoadOverride = -1;
char gName[128];
// Stands in for a null or empty text, so the name routines always return a printable string.
const char* const kBlank = " ";

// Indexed by gLoadStage without a check; mnLoadStageSet keeps that index in 0..17, so the table
// size and that limit must change together.
constexpr u8 kStageValue[18] = {0, 1, 1, 2, 2, 2, 2, 2, 2, 3, 4, 4, 5, 5, 1, 1, 0, 0};

struct Range {
    u8 lo, hi, set;
};
// Competition ids of modes 1, 2, 4 and 14, first match wins.
constexpr Range kByCompetition[] = {
    {0, 0, 2},     {9, 9, 2},     {1, 1, 9},     {10, 10, 9},   {2, 8, 9},     {11, 14, 1},   {15, 17, 5},
    {18, 19, 3},   {20, 21, 4},   {24, 25, 7},   {26, 27, 8},   {28, 31, 10},  {32, 35, 11},  {36, 38, 12},
    {39, 39, 13},  {40, 46, 15},  {47, 58, 14},  {59, 66, 9},
};
// Events of mode 13.
constexpr Range kByEvent[] = {{0, 3, 10}, {4, 7, 11}, {8, 10, 12}, {11, 13, 13}, {14, 15, 12}, {16, 16, 13}, {17, 24, 12}, {25, 25, 13}};

// Both ends of a row are inclusive, and a key in no row gives set 0. In kByCompetition key 12
// falls in 11..14 and gives 1, while 22 lies between 20..21 and 24..25 and gives 0.
template <size_t N>
int lookup(const Range (&rows)[N], int key) {
    for (const Range& r : rows)
        if (key >= r.lo && key <= r.hi) return r.set;
    return 0;
}

const char* msgOrBlank(u32 id) {
    const char* t = msgGetText(id);
    return t && *t ? t : kBlank;
}

// League 34 counts as "no league" throughout these routines, so it is never looked up.
const char* leagueOrBlank(int league) {
    const char* t = league == 34 ? nullptr : dbLeagueName(u32(league));
    return t && *t ? t : kBlank;
}

// A message text filled with one string by the positional formatter, bounded by
// the shared buffer; a text with other conversions is refused and shows blank.
const char* formatOne(const char* format, const char* arg) {
    // The result lives in gName, which the next formatted name overwrites; a caller that keeps it
    // longer must copy it.
    if (!format) return kBlank;
    const FmtArg args[1] = {arg ? arg : ""};
    return fmtFormat(gName, sizeof gName, format, args, 1) > 0 ? gName : kBlank;
}

}  // namespace

const char* mnStageNameText(int mode, int id, int extra) {
    switch (mode) {
    case 1:
    case 2:
    case 4: {
        if (id == 63 || id == 64) return msgOrBlank(0xb00ef);
        if (id == 32 || id == 34 || id == 35) return msgOrBlank(0x66006f);
        const int league = mdbCompetitionLeague(id, extra);
        return league == 34 ? msgOrBlank(0xb00ef) : leagueOrBlank(league);
    }
    case 13: {
        // While the season state byte is 1, events 0 and 6 show blank, whatever league they would
        // give.
        if (mdaSeasonStateByte() == 1 && (id == 0 || id == 6)) return kBlank;
        const int b = mdaEventLeague(id, extra);
        switch (id) {
        case 3: case 9: return msgOrBlank(0x6600cb);
        case 4: case 10: return msgOrBlank(0x66007c);
        case 17: return msgOrBlank(0x190206);
        case 18: case 21: return formatOne(msgGetText(0x190208), leagueOrBlank(b));
        case 22: {
            const FmtArg args[2] = {leagueOrBlank(b), msgOrBlank(0x19021c)};
            return fmtFormat(gName, sizeof gName, "%s %s", args, 2) > 0 ? gName : kBlank;
        }
        default: {
            // The event's own name is used just when the event has no league.
            if (b != 34) return leagueOrBlank(b);
            const char* e = mdaEventName(id);
            return e && *e ? e : kBlank;
        }
        }
    }
    case 14: {
        const char* c = mdbCompetitionName(id);
        return c && *c ? c : kBlank;
    }
    default: return msgOrBlank(mstFlagZero() ? 0x6c0087 : 0x6c006b);
    }
}

const char* mnCurrentStageName() {
    const int mode = gwbGameMode();
    if (mode == 13) {
        const int e = mdaCurrentEvent();
        return mnStageNameText(13, e, e >= 17 && e <= 24 ? mdaSeasonByte10() : mdaSeasonByte9());
    }
    // The competition programme's phase answer: none while no programme overlay runs.
    const int c = mdbCurrentCompetition();
    return mnStageNameText(mode, c, lpoResident() ? int(lpoPhaseKind(u32(c))) : 0);
}

const char* mnSideTeamName(int side) {
    // The unsigned conversion keeps the index in 0..1 even for a negative side: -1 becomes
    // 4294967295, which gives 1.
    const u32 s = u32(side) % 2;
    const int mode = gwbGameMode();
    if (mode == GAME_MODE_CUP || mode == GAME_MODE_LEAGUE) {
        const char* t = lpoSideTeamName(s);
        return t && *t ? t : kBlank;
    }
    return mnTeamNameOrBlank(mstSetup()->teamId[s]);
}

const char* mnStageTeamText(int index) {
    const char* t = gwbGameMode() == GAME_MODE_CAREER ? mdaTeamText(index) : lpoStageTeamText(u32(index));
    return t && *t ? t : kBlank;
}

int mnDerbyActive() {
    const int level = dbDerbyLevel();
    return level == 1 || level == 2 ? 1 : 0;
}

const char* mnTeamNameOrBlank(u32 team) {
    const char* t = dbTeamName(TeamId(team), 0, 0);
    return t && *t ? t : kBlank;
}

TexHandle* mnMatchSlotTex(int side, int large, const MnSpriteInfo** info, f32* size) {
    static constexpr u32 kKeys[4] = {0, 2, 1, 3};
    // The table swaps the two middle entries, so the slot key is side + 2 * flag: side 1 with flag
    // 0 gives i = 2 and key 1, side 0 with flag 1 gives i = 1 and key 2.
    const u32 i = u32(side & 1) * 2 + u32(large ? 1 : 0);
    f32 rect[4] = {0, 0, 0, 0};
    TexHandle* t = timgMatchSlotInfo(kKeys[i], info, rect);
    if (size) size[0] = rect[2], size[1] = rect[3];
    return t;
}

void mnSpriteColorIfIn(Sprite* s, int value, const int* values, int count) {
    if (!s) return;
    bool in = false;
    for (int i = 0; values && i < count; ++i) in = in || values[i] == value;
    u8 c[4];
    mnUiColorGet(in ? 1 : 0, c);
    sprSetColor(s, c);
}

int mnLoadStageLookup(int mode, int key) {
    int set = 0;
    if (mode == 9) set = 15;
    else if (mode == 13) set = lookup(kByEvent, key);
    else if (mode == 1 || mode == 2 || mode == 4 || mode == 14) set = lookup(kByCompetition, key);
    // A pending override beats the tables and is cleared at once, so it serves a single lookup. It
    // is returned unchecked here, but when mnLoadStagePick stores it, a value of 18 or more
    // becomes 0.
    if (gLoadOverride >= 0) {
        set = gLoadOverride;
        gLoadOverride = -1;
    }
    return set;
}

int mnLoadStagePick() {
    const int mode = gwbGameMode();
    const int key = mode == 13 ? mdaCurrentEvent() : mdbCurrentCompetition();
    mnLoadStageSet(mnLoadStageLookup(mode, key));
    return gLoadStage;
}

int mnLoadStageGet() { return gLoadStage; }
void mnLoadStageSet(int set) { gLoadStage = set >= 0 && set < 18 ? set : 0; }
int mnLoadStageValue() { return kStageValue[gLoadStage]; }
void mnLoadStageOverride(int set) { gLoadOverride = set; }

// Reports 1 on the call after the limit is reached and on later ones. With limit 3 the first three
// calls return 0 and the fourth returns 1; a limit of 0 or less never reports.
int mnCounterStep(MnCounter* c) {
    if (!c || c->limit <= 0) return 0;
    if (c->count >= c->limit) return 1;
    ++c->count;
    return 0;
}
// Sets the counter already full, so the very next mnCounterStep returns 1.
void mnCounterSetOne(MnCounter* c) {
    if (c) *c = {1, 1};
}
void mnCounterClear(MnCounter* c) {
    if (c) *c = {0, 0};
}
void mnCounterSet(MnCounter* c, s32 limit) {
    if (c) *c = {limit, 0};
}

// The current value is left alone, so a tween given a new target in mid-move carries on from where
// it stands with a fresh step count.
void mnTweenSet(MnTween* t, s16 target, s16 steps) {
    if (!t) return;
    t->target = target, t->steps = steps, t->step = 0;
}
void mnTweenSetTarget(MnTween* t, s16 target) {
    if (t) t->target = target, t->step = 0;
}
void mnTweenSetSteps(MnTween* t, s16 steps) {
    if (t) t->steps = steps, t->step = 0;
}
int mnTweenValue(const MnTween* t) { return t ? t->current : 0; }
int mnTweenIsMoving(const MnTween* t) { return t && t->current != t->target ? 1 : 0; }

int mnTweenStep(MnTween* t) {
    if (!t) return 0;
    if (t->step + 1 < t->steps) {
        // The remaining distance is shared over the remaining steps, and the condition above keeps
        // the divisor at 1 or more. From 0 to 10 in 5 steps the calls give 2, 4, 7 and 10,
        // arriving on the fourth. With 1 step or fewer the value jumps straight to the target.
        const int delta = (t->target - t->current) / (t->steps - t->step - 1);
        int next = t->current + delta;
        next = delta >= 0 ? std::min<int>(next, t->target) : std::max<int>(next, t->target);
        t->current = s16(next);
        ++t->step;
    } else {
        t->current = t->target;
    }
    return t->current;
}

// The level stays in 0..9: deeper entries and leaves below 0 are held at the ends.
void mnStepEnter(MnNestedStep* r) {
    if (r) r->level = s8(std::min(r->level + 1, 9));
}
void mnStepLeave(MnNestedStep* r) {
    if (r) r->level = s8(std::max(r->level - 1, 0));
}
int mnStepGet(const MnNestedStep* r) { return r ? r->steps[std::clamp<int>(r->level, 0, 9)] : 0; }

// Changing a level's step zeroes the deeper levels, so a sub-sequence entered from the new step
// starts at 0 again.
static void setStep(MnNestedStep* r, int value) {
    const int l = std::clamp<int>(r->level, 0, 9);
    r->steps[l] = u8(value);
    for (int i = l + 1; i < 10; ++i) r->steps[i] = 0;
}
void mnStepNext(MnNestedStep* r) {
    if (r) setStep(r, mnStepGet(r) + 1);
}
void mnStepSetState(MnNestedStep* r, int value) {
    if (r) setStep(r, value);
}

// Call it each frame until it returns 1. It keeps its own progress one level below the caller's:
// step 0 retries the load until it succeeds, step 1 waits for the file loader. The caller's
// following mnStepNext clears that progress for the next load. It must be called from level 0..8,
// because entering is held at 9 while leaving still goes down by one.
int mnStepLoadOverlay(MnNestedStep* r, s32 overlay) {
    if (!r) return 0;
    mnStepEnter(r);
    int result = 0;
    if (mnStepGet(r) == 0) {
        if (ovlLoad(OverlayId(overlay))) mnStepSetState(r, 1);
    } else if (mnStepGet(r) == 1) {
        result = fileAllDone() ? 1 : 0;
    }
    mnStepLeave(r);
    return result;
}

void mnOvlClearAreaOf(s32 overlay) { ovlClearArea(ovlGetArea(OverlayId(overlay))); }

void mnModeSupportForget() {
    gLoadStage = 0;
    gLoadOverride = -1;
}
