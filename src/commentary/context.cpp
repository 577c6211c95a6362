/*
 * Turns phrase items into sample numbers for the commentary. cmtBuildContext fills the one shared
 * context with the bases and markers that the resolvers add to, so it has to run before them.
 * cmtResolveMain and cmtResolveVariable branch on an item's operation or kind and call helpers
 * that ask the match for a side, a player, a score or a count; -1 means there is no sample. Name
 * calls come from a file: a load callback either copies four samples into each match player and
 * frees the block, or keeps the block open for lookups by index.
 */
#include "commentary/context.h"
#include "commentary/profile_lines.h"

#include "commentary/engine.h"
#include "commentary/match_info.h"
#include "commentary/phrase_data.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/watchers_entries.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"
#include "football/match_conditions.h"
#include "football/match_rules_side_bytes.h"
#include "overlays/game/game_answers.h"
#include "overlays/league_prog/league_queries.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_predicates.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/players.h"
#include "match/match_players.h"
#include "players/officials.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/reloc_block.h"
#include "runtime/settings.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

// Shared with other code through cmtGetContext, which hands out this object itself; the change
// line, for one, writes subjectSide and sideFlag here.
CommentaryContext C;

// A shirt number is added to its row's base: 135159 and shirt 7 give 135166. Row 10 holds -1,
// which means no numbers.
constexpr s32 kNumberBase[11][3] = {
    {135159, 135159, 135159}, {135148, 135148, 135148}, {135155, 135155, 135155},
    {135002, 135002, 135002}, {135137, 135137, 135137}, {135156, 135156, 135156},
    {135136, 135136, 135136}, {135023, 135023, 135023}, {135024, 135024, 135024},
    {140923, 141022, 141022}, {-1, -1, -1},
};

// Phrase set 1 only; the other sets keep -1.
constexpr s32 kScoreBaseJ[3] = {140767, 140833, 140899};
constexpr s32 kCountBaseJ[5] = {140722, 140737, 140738, 141121, 141180};
constexpr s32 kFamilyABaseJ[8] = {141564, 141575, 141589, 141599, 141606, 141623, 141627, 141645};
// Ends are exclusive and match the starts above, so the first family has 141575 - 141564 = 11
// samples.
constexpr s32 kFamilyAEndJ[8] = {141575, 141589, 141599, 141606, 141623, 141627, 141645, 141652};
constexpr s32 kFamilyB[7] = {141324, 141333, 141354, 141372, 141378, 141391, 141399};
// Lengths, not ends: the first family draws from 141324 to 141331.
constexpr s32 kFamilyBRange[7] = {8, 20, 17, 5, 12, 7, 6};
constexpr s32 kFamilyC[2] = {140709, 140717};
constexpr s32 kFamilyCRange[2] = {7, 4};
constexpr s32 kTeamNameDefault[2][9] = {
    {146102, 146496, 146890, -1, 147676, 148067, -1, -1, -1},
    {146101, 146495, 146889, -1, 147675, 148066, -1, -1, -1},
};

// File ids of the name-call files by sound language (0: none).
constexpr u32 kNameCallFiles[19] = {74392, 74393, 74394, 74396, 74402, 74397, 0, 0, 74392, 0,
                                    74401, 74399, 0, 74395, 0, 0, 74391, 0, 0};

struct NameCalls {
    u32 language = 0;
    u32 keptBlock = 0;   // a table kept open (console address)
    u32 keptSize = 0;
    int filled = 0;
    // Raised before a load is requested and lowered by its callback, whether or not data came.
    volatile int pending = 0;
};

NameCalls N;

// Swaps 0 and 1 and leaves other values alone, so 255 stays 255.
u8 otherSide(u8 s) { return s == 0 ? 1 : s == 1 ? 0 : s; }

// Modes 0 and 3 toss a coin, so two calls for the same line may name different sides. A caller
// that needs one side throughout must keep the first answer.
u8 controlFallback() {
    switch (cmqGetControlMode()) {
    case 0:
    case 3: return cmtRandBelow(2) == 0 ? 1 : 0;
    case 2: return 1;
    default: return 0;
    }
}

// At 1-2 the answer is side 1 for more and side 0 for less. A level score goes to the control mode
// instead.
u8 byScore(bool more) {
    const u8 a = cmqGetScore(0), b = cmqGetScore(1);
    if (a == b) return controlFallback();
    return (a > b) == more ? 0 : 1;
}

// Anything but team 0 or 1 becomes 0, so the result can index the two-side arrays.
u8 teamOf(u8 actor) {
    const u8 t = cmqGetActorTeam(actor);
    return t < 2 ? t : 0;
}

// The target actor of the engine's newest presentation entry (byte 32 of its
// event record).
u8 historyTarget() { return cmqPresentationHistory()[4 + 32]; }

u8 teamStat6(u32 actor) {
    s16 v;
    return u8(cmqGetActorTeamStat6(&v, actor));
}

s32 summaryStat6(u32 team) {
    s16 v;
    return cmqGetTeamStat6(&v, team);
}

// Sample lists and bases of the career and competition lines, per phrase set.
// The voice data set of this program carries none: every list is empty and
// every base -1, so trees that use them say nothing.
struct CareerTables {
    const s32* lists[12];
    u32 lengths[12];
    s32 bases[5];
};
constexpr CareerTables kNoCareer = {{}, {}, {-1, -1, -1, -1, -1}};
const CareerTables& careerTables(s32) { return kNoCareer; }

s32 listAt(const CareerTables& t, u32 list, u32 v) {
    return list < 12 && t.lists[list] && v < t.lengths[list] ? t.lists[list][v] : -1;
}

// A missing base has to be caught before adding, or -1 plus the offset would look like a real
// sample number.
s32 baseAt(const CareerTables& t, u32 base, s32 v) { return t.bases[base] == -1 ? -1 : t.bases[base] + v; }

// Operation 14: competition and career samples by the stage within the event.
s32 careerSample(u32 a) {
    const CareerTables& t = careerTables(C.phraseSet);
    const u32 v = cmqGetStageInEvent();
    if (a <= 1) return listAt(t, a, v);
    if (a <= 3) return baseAt(t, a - 2, s32(v));
    if (a <= 11) return listAt(t, a - 2, v);
    if (a <= 13) return baseAt(t, a - 9, s32(v));
    if (a <= 15) return listAt(t, a - 4, v);
    if (a == 16) {
        if (gwbGameMode() == GAME_MODE_CAREER)
            return compStageRoundState() == 1 ? 150166 : baseAt(t, 2, compCurrentStageRound());
        const u8 c = mdbCurrentCompetitionOr0();
        const s32 round = lpoStageRound() & 0xff;
        if (c == 40 || c == 41) return round == 5 ? 150166 : baseAt(t, 2, round);
        if (c == 42 || c == 43) {
            const u8* rec = mdbCompanion();
            const s32 b = rec ? rec[8] : 0;
            return baseAt(t, 2, (b - 1) % 2);
        }
        return (lpoStageRoundState() & 0xff) == 1 ? 150166 : baseAt(t, 2, round);
    }
    if (a == 19) return C.refereeName;
    return -1;
}

// The range is a count: base 141378 with range 12 draws 141378 to 141389.
s32 familyDraw(s32 base, s32 range) { return base + s32(cmtRandBelow(u32(range))); }

s32 familyC(u32 k) {
    if (k < 1 || k > 2) return -1;
    s32 v = familyDraw(C.familyC[k], C.familyCRange[k]);
    // 140714 lies inside the first family's span but is not played; 140713 or 140709 takes its
    // place.
    if (v == 140714) v = cmtRandBelow(2) ? 140713 : 140709;
    return v;
}

// Parsed layout of a name-call block: addresses of the index and record arrays.
struct NameCallLayout {
    u32 index = 0;
    u32 records = 0;
    u32 recordCount = 0;
};

// Accepts a block only while its table still holds offsets from the block's start. Each offset is
// compared with the size before it is subtracted, so the unsigned differences cannot wrap.
bool layoutOf(const u8* block, u32 size, NameCallLayout* out) {
    if (!block || size < sizeof(RelocBlock)) return false;
    RelocBlock h;
    std::memcpy(&h, block, sizeof h);
    if (h.count < 3 || h.tableOffset > size || size - h.tableOffset < 12) return false;
    u32 e[3];
    std::memcpy(e, block + h.tableOffset, sizeof e);
    // Entry 0 names the pair that entries 1 and 2 form.
    if (e[0] != h.tableOffset + 4) return false;
    if (e[1] > size || size - e[1] < kNameCallIndexCount * 4) return false;
    if (e[2] > size || (size - e[2]) < 16) return false;
    out->index = e[1];
    out->records = e[2];
    // Whole 16-byte records up to the end of the block; a shorter tail is not counted.
    out->recordCount = (size - e[2]) / 16;
    return true;
}

// An index entry is a pair of record numbers, the first for language 5 and the second for the
// others; a negative one means no record. Zero words become -1, so words 140000, 0, 0, 7 give
// 140000, -1, -1, 7. The result is 0 when all four are zero.
int recordOf(const u8* base, const NameCallLayout& l, u32 language, u32 index, s32 out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = -1;
    if (index >= kNameCallIndexCount) return 0;
    s16 pair[2];
    std::memcpy(pair, base + l.index + 4 * index, 4);
    const s32 rec = language == 5 ? pair[0] : pair[1];
    const u32 limit = language == 5 ? kNameCallRecordsJ : kNameCallRecords;
    // Tested against the language's fixed limit and against what the block really holds, so a
    // short file cannot be read past its end.
    if (rec < 0 || u32(rec) >= limit || u32(rec) >= l.recordCount) return 0;
    u32 w[4];
    std::memcpy(w, base + l.records + 16u * u32(rec), 16);
    int any = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = w[i] ? s32(w[i]) : -1;
        any |= w[i] != 0;
    }
    return any;
}

// The samples are copied into the players, so the block is freed at once, also when
// cmtNameCallFill rejects it.
void filledCallback(const FileLoadResult* r) {
    if (r && r->data) {
        cmtNameCallFill(mem::ptr<u8>(r->data), r->size);
        memFree(mem::ptr<void>(r->data));
    }
    N.pending = 0;
}

void keptCallback(const FileLoadResult* r) {
    // The check must come before the relocation, since layoutOf expects offsets and the relocation
    // turns them into addresses. A block that passes both belongs to N until cmtNameCallClose
    // frees it; a failed one is freed here.
    if (r && r->data && cmtNameCallBlockValid(mem::ptr<u8>(r->data), r->size) &&
        fileRelocateBlock(mem::ptr<void>(r->data), r->size)) {
        N.keptBlock = r->data;
        N.keptSize = r->size;
    } else if (r && r->data) {
        memFree(mem::ptr<void>(r->data));
    }
    N.pending = 0;
}

// Layout of a relocated kept block: the same arrays, now by address.
bool keptLayout(NameCallLayout* l) {
    if (!N.keptBlock) return false;
    const u8* b = mem::ptr<u8>(N.keptBlock);
    RelocBlock h;
    std::memcpy(&h, b, sizeof h);
    u32 e[3];
    std::memcpy(e, mem::ptr<u8>(h.tableOffset), sizeof e);
    // Taking the block's address off again gives offsets, so recordOf serves both relocated and
    // unrelocated blocks.
    l->index = e[1] - N.keptBlock;
    l->records = e[2] - N.keptBlock;
    l->recordCount = (N.keptSize - l->records) / 16;
    return true;
}

}  // namespace

CommentaryContext* cmtGetContext() { return &C; }

void cmtContextRow(u32 language, s32* row, s32* set) {
    const PhraseLanguage l = cmtPhraseLanguage(language);
    *row = l.row;
    *set = l.phraseSet;
}

// Rows above 10 and positions above 5 give -1. Positions 3 to 5 give 0 without looking at the
// row's bases.
s32 cmtNumberBaseOf(u32 row, u32 i) {
    if (row > 10 || i > 5) return -1;
    return i < 3 ? kNumberBase[row][i] : 0;
}

// Clears the context, then writes -1 or 255 wherever zero would read as a real sample, side or
// actor. The language and row come first because the bases, default names and name-call file
// depend on them.
int cmtBuildContext(const CommentaryMatchInfo* info) {
    std::memset(&C, 0, sizeof C);
    C.language = s32(cfgGet(0));
    cmtContextRow(u32(C.language), &C.row, &C.phraseSet);
    C.featuredSide = 255;
    // 255 means no featured side and switches off the spotlight, featured and side-filter paths.
    // If both teams had id 54, side 0 would be taken.
    if (info && cmiHasSpotlightTeam(info))
        C.featuredSide = cmiTeamId(info, 0) == 54 ? 0 : cmiTeamId(info, 1) == 54 ? 1 : 255;
    for (u32 i = 0; i < 3; ++i) C.numberBase[i] = cmtNumberBaseOf(u32(C.row), i);
    for (auto& side : C.teamName)
        for (s32& w : side) w = -1;
    // Other languages keep -1 in the team words set just above.
    if (C.language == 5)
        for (u32 s = 0; s < 2; ++s) std::memcpy(C.teamName[s], kTeamNameDefault[s], sizeof C.teamName[s]);
    C.overrideNameA = C.overrideNameB = -1;
    C.sayActor = C.sayActorB = 255;
    C.sayTeam = C.saySlot = 255;
    C.lastFeature = 255;
    for (s32& a : C.stageActor) a = 255;
    // Also resets the override names and the players' samples; filledCallback writes the new
    // samples when the file arrives.
    cmtNameCallLoad();
    // Phrase set 1 has bases for scores, counts and family A; the other sets get -1 there, while
    // families B and C are filled for all.
    const bool j = C.phraseSet == 1;
    C.refereeName = -1;
    if (C.language == 5)
        if (const OfficialRecord* r = aprGetOfficialRecord(mstSetup()->officials[0])) C.refereeName = s32(r->nameSound) + 150516;
    for (u32 i = 0; i < 5; ++i) C.scoreBase[i] = -1;
    C.scoreBase[3] = 0;
    if (j) {
        C.scoreBase[1] = kScoreBaseJ[0];
        C.scoreBase[2] = kScoreBaseJ[1];
        C.scoreBase[4] = kScoreBaseJ[2];
    }
    // Stored one place up, so the number used in a phrase is the index and 0 names nothing. The
    // families below follow the same rule.
    for (u32 i = 0; i < 5; ++i) C.countBase[i + 1] = j ? kCountBaseJ[i] : -1;
    for (u32 i = 0; i < 8; ++i) {
        C.familyA[i + 1] = j ? kFamilyABaseJ[i] : -1;
        C.familyARange[i + 1] = j ? kFamilyAEndJ[i] - kFamilyABaseJ[i] : 0;
    }
    for (u32 i = 0; i < 7; ++i) {
        C.familyB[i + 1] = kFamilyB[i];
        C.familyBRange[i + 1] = kFamilyBRange[i];
    }
    for (u32 i = 0; i < 2; ++i) {
        C.familyC[i + 1] = kFamilyC[i];
        C.familyCRange[i + 1] = kFamilyCRange[i];
    }
    for (u32 i = 0; i < 5; ++i) C.spotlightSample[i] = -1;
    for (auto& p : C.featuredPlayerSample)
        for (s32& w : p) w = -1;
    return 1;
}

// Subjects and sides.

int cmtFindSubject(u8* team, u8* slot, u32 what, const ConditionBitset* set) {
    *team = *slot = 255;
    // Selectors reach a player in two ways: most yield an actor number that is turned into team
    // and slot at the end, while 16, 17 and 18 give team and slot directly. Both outputs stay 255
    // unless a player is found.
    u32 actor = 255;
    bool direct = false;
    u32 dt = 255, ds = 255;
    switch (what) {
    case 1: actor = cmqGetTouchRecord(0); break;
    case 2:
    case 7: actor = cmqGetEventActor(nullptr, 9); break;
    case 3: actor = cmqGetEventActor(nullptr, 10); break;
    case 4: {
        u8 m;
        if (!cmqGetMarkedActor(&m)) return 0;
        actor = m;
        break;
    }
    case 8: actor = cmqGetWorkByteD(); break;
    case 9: actor = cmqGetEventActor(nullptr, 2); break;
    case 10: actor = cmqGetEventActor(nullptr, 1); break;
    case 5: {
        u8 lead;
        cmqGetOpposingLeadActor(&lead, cmqGetTouchRecord(0));
        actor = lead;
        break;
    }
    case 6: actor = cmtLastAttemptActor(); break;
    case 11: actor = gmoMatchState()->focusActor[0]; break;
    case 12: actor = gmoMatchState()->focusActor[1]; break;
    case 13: actor = gwbGet()->run.workActor; break;
    case 14: actor = cmqGetEventActor(nullptr, 3); break;
    case 15: actor = C.sayActor; break;
    case 16: direct = true; dt = C.sayTeam; ds = C.saySlot; break;
    case 17:
    case 18: {
        u8 side, slot;
        cmqGetEventSide(&side);
        if (what == 17) cmqGetEventTacticByteB(&slot);
        else cmqGetEventTacticByteA(&slot);
        direct = true;
        dt = side;
        ds = slot;
        break;
    }
    case 19: actor = historyTarget(); break;
    case 20:
    case 21:
    case 22: actor = u32(C.stageActor[what - 20]) & 0xff; break;
    case 23: actor = set ? set->subject : 255; break;
    case 25:
        // Succeeds with team and slot still 255, since the name comes from the override words. A
        // caller must not look up a player for this selector.
        if (C.overrideSelect == 1 ? C.overrideNameA != -1 : C.overrideNameB != -1) return 1;
        return 0;
    default: return 0;   // 0, 24 and the selectors of the unbuilt watchers
    }
    if (direct) {
        if (dt >= 2 || ds >= 32) return 0;
        *team = u8(dt);
        *slot = u8(ds);
        return 1;
    }
    // A missing actor, 255, is taken as actor 1 and not as a failure; selector 23 without a
    // condition set ends here too.
    const u8 t = cmqGetActorTeam(actor == 255 ? 1 : actor);
    const u8 s = cmqGetActorSlot(actor == 255 ? 1 : actor);
    if (t >= 2 || s >= 32) return 0;
    *team = t;
    *slot = s;
    return 1;
}

int cmtNameLookup(s32* out, u32 side, u32 who, u32 what, const ConditionBitset* set) {
    *out = -1;
    // who is one-based and picks one of the player's four name-call samples.
    if (who < 1 || who > 4) return 0;
    u8 team, slot;
    if (!cmtFindSubject(&team, &slot, what, set)) return 0;
    s32 v = -1;
    const MatchPlayer* p = what == 25 ? nullptr : mchPlayer(team, slot);
    // Setting 0 uses the recorded names, 1 leaves -1 and so stays silent, 2 adds the shirt number
    // to the base, and other settings give 0, which counts as found.
    switch (cmqGetPlayerCallSetting()) {
    case 0:
        if (what == 25) v = C.overrideSelect == 1 ? C.overrideNameA : C.overrideNameB;
        else if (p) v = p->nameCallSlots[who - 1];
        break;
    case 1: break;
    case 2:
        if (what != 25 && who <= 2 && p && C.numberBase[who - 1] != -1) v = C.numberBase[who - 1] + p->shirtNo;
        break;
    default: v = 0; break;
    }
    // Drops plain shirt numbers for sides 2 and 3. With base 135002, values 135002 to 135101
    // become -1, while a recorded name outside that span is kept.
    if (who <= 3 && v != -1 && C.numberBase[who - 1] != -1 && v >= C.numberBase[who - 1] &&
        v <= C.numberBase[who - 1] + 99 && (side == 2 || side == 3))
        v = -1;
    *out = v;
    return v != -1;
}

// Writes 0 or 1 for whatever selector it is given and returns 1, so callers can index with the
// result. Unknown selectors mean side 0.
int cmtPickSide(u8* out, u32 sel) {
    u8 s = 0;
    switch (sel) {
    case 0: s = 0; break;
    case 1: s = 1; break;
    case 2: { const u8 c = cmqGetCrowdState(); s = c < 2 ? c : controlFallback(); break; }
    // Not always the opposite of selector 2: when the crowd state is no side, both ask
    // controlFallback, which may toss a coin for each.
    case 3: { const u8 c = cmqGetCrowdState(); s = c < 2 ? otherSide(c) : controlFallback(); break; }
    case 4: s = byScore(true); break;
    case 5: s = byScore(false); break;
    // On equal statistics this gives side 1 and the next selector side 0, so the two stay
    // opposite.
    case 6: s = teamOf(cmqGetTouchRecord(0)); break;
    case 7: s = otherSide(teamOf(cmqGetTouchRecord(0))); break;
    case 8: s = cmqGetPeriod() % 2 == 0 ? 1 : 0; break;
    case 9: s = cmqGetPeriod() % 2 == 0 ? 0 : 1; break;
    case 10: s = teamOf(cmqGetCameraByteA()); break;
    case 11: s = summaryStat6(1) < summaryStat6(0) ? 0 : 1; break;
    case 12: s = summaryStat6(1) < summaryStat6(0) ? 1 : 0; break;
    case 13:
    case 16: s = otherSide(teamOf(cmqGetWorkByteD())); break;
    case 14: s = teamOf(cmtLastAttemptActor()); break;
    case 15: s = otherSide(teamOf(cmtLastAttemptActor())); break;
    case 17: s = teamOf(cmqGetWorkByteD()); break;
    case 21: s = cmqGetTeamStat14(1) > cmqGetTeamStat14(0) ? 1 : 0; break;
    case 26: s = gmoMatchState()->sideByte & 1; break;
    case 27: s = otherSide(gmoMatchState()->sideByte & 1); break;
    case 28: {
        s32 a16, a17, b16, b17;
        cmqGetTeamStat16(&a16, 0), cmqGetTeamStat17(&a17, 0), cmqGetTeamStat16(&b16, 1), cmqGetTeamStat17(&b17, 1);
        // Sums two statistics per side; a tie goes to side 0.
        s = a16 + a17 < b16 + b17 ? 1 : 0;
        break;
    }
    case 18:
    case 24: s = teamOf(cmqGetEventActor(nullptr, 9)); break;
    case 19: s = teamOf(C.sayActorB); break;
    case 20: s = teamOf(cmqGetEventActor(nullptr, 2)); break;
    case 22: s = cmqGetWorkByteA() & 1; break;
    case 23: s = otherSide(cmqGetWorkByteA() & 1); break;
    case 25: s = otherSide(teamOf(cmqGetEventActor(nullptr, 9))); break;
    case 29: s = controlFallback(); break;
    case 30: s = u8(C.subjectSide & 1); break;
    case 31: s = u8(C.subjectSideB & 1); break;
    default: s = 0; break;
    }
    *out = s;
    return 1;
}

// Reads the two goal counts in the order asked for and turns them into one sample. Kinds 3 and 6
// fail with -1; other kinds without a score table give 0 and succeed.
int cmtScoreSample(s32* out, u32 which, u32 order) {
    *out = 0;
    if (which == 6 || which == 3) {
        *out = -1;
        return 0;
    }
    if (which != 1 && which != 2 && which != 4) return 1;
    const u8 g0 = cmqGetScore(0), g1 = cmqGetScore(1);
    u32 first = 0, second = 0;
    // Puts the higher score first; a level score puts side 0 first.
    const auto byGoals = [&] { first = g1 > g0 ? 1 : 0; second = 1 - first; };
    switch (order) {
    case 3: first = 0; second = 1; break;
    case 1: byGoals(); break;
    case 2:
        switch (cmqGetControlMode()) {
        case 1: case 4: case 5: first = 0; second = 1; break;
        case 2: first = 1; second = 0; break;
        case 0: case 3: byGoals(); break;
        default: break;
        }
        break;
    default: break;
    }
    const s32 a = cmqGetScore(first), b = cmqGetScore(second);
    if (which == 4) {
        // A goal difference up to 20 has its own sample: 3-1 is base + 2. From 21 on, one of three
        // samples, base + 21 to base + 23, is drawn.
        const s32 d = a - b;
        *out = C.scoreBase[4] + (d < 21 ? d : 21 + s32(cmtRandBelow(3)));
        return 1;
    }
    // The tables stop at ten goals. With a at least b, row a starts after the a * (a + 1) / 2
    // pairs of the rows before it: 3-1 is 6 + 1 = 7 and 10-10 is 55 + 10 = 65, so one table takes
    // 66 samples.
    if (a >= 11 || b >= 11) {
        *out = -1;
        return 0;
    }
    *out = C.scoreBase[which] + a * (a + 1) / 2 + b;
    return 1;
}

// arg chooses the number and which the table it is read from. Counts are made zero-based first, so
// a count of 1 lands on the base itself.
int cmtCountSample(s32* out, u32 which, u32 arg) {
    s32 n = 0;
    switch (arg) {
    case 1: n = teamStat6(cmqGetWorkByteD()) - 1; break;
    case 5:
    case 6: {
        u8 user = 255;
        cmtUserSide(&user, 0, 255);
        n = arg == 5 ? mrlSideByte1(user) : mrlSideByteB(user);
        break;
    }
    case 2: n = C.countA - 1; break;
    case 3: n = C.countB - 1; break;
    case 4: n = C.countC - 1; break;
    case 7: n = C.countValue - (which == 5 ? 6 : which == 4 ? 11 : 1); break;
    default: n = 0; break;
    }
    *out = 0;
    // Numbers outside 0 to 15 give -1. Tables 2 and 3 step by two samples, so n = 3 is base + 6.
    // Tables 4 and 5 ignore n and use the weather: a temperature of -5 is base + 6, and a humidity
    // of 6 is the base.
    if (which == 1) *out = n >= 0 && n < 16 ? C.countBase[1] + n : -1;
    else if (which == 2 || which == 3) *out = n >= 0 && n < 16 ? C.countBase[which] + 2 * n : -1;
    else if (which == 4) *out = C.countBase[4] == -1 ? -1 : C.countBase[4] + s32(cndTemperature()) + 11;
    else if (which == 5) *out = C.countBase[5] == -1 ? -1 : C.countBase[5] + cndHumidity() - 6;
    return *out != -1;
}

// Answers with the ninth word of the chosen side's team names. The return value is 1 even when
// that word is -1, so the caller has to look at the output.
int cmtPickTeamNameSide(const CommentaryContext* ctx, s32* out, u32 sel) {
    u8 s = 0;
    switch (sel) {
    case 0: s = 0; break;
    case 1: s = controlFallback(); break;
    case 2: s = teamOf(cmtLastAttemptActor()); break;
    case 3: s = otherSide(teamOf(cmtLastAttemptActor())); break;
    case 4: s = byScore(true); break;
    case 5: s = byScore(false); break;
    // Compares actor 12's team with actor 1's. A tie gives side 0 here and for the reverse
    // selector below.
    case 6: s = teamStat6(12) > teamStat6(1) ? 1 : 0; break;
    case 7: s = teamStat6(1) > teamStat6(12) ? 1 : 0; break;
    case 8: s = cmqGetWorkByteA() & 1; break;
    case 9: s = otherSide(cmqGetWorkByteA() & 1); break;
    case 10: cmtPickSide(&s, 2); break;
    case 11: cmtPickSide(&s, 3); break;
    case 12: s = teamOf(cmqGetEventActor(nullptr, 1)); break;
    case 13: s = otherSide(teamOf(cmqGetEventActor(nullptr, 9))); break;
    case 14: {
        s32 a, b;
        cmqGetTeamStat17(&a, 0), cmqGetTeamStat17(&b, 1);
        // A tie goes to side 1.
        s = b < a ? 0 : 1;
        break;
    }
    case 15: s = u8(ctx->sideFlag & 1); break;
    case 18: s = otherSide(u8(ctx->sideFlag & 1)); break;
    case 19: s = otherSide(u8(ctx->otherSideFlag & 1)); break;
    case 16:
    case 17: {
        // The formation screen's side service gives no side: no team name.
        int side = -1, slot = -1;
        mstSideSlotA(&side, &slot);
        if (side != 0 && side != 1) {
            *out = -1;
            return 1;
        }
        s = sel == 16 ? u8(side) : otherSide(u8(side));
        break;
    }
    default: s = 0; break;
    }
    *out = ctx->teamName[s][8];
    return 1;
}

int cmtSpotlightSample(s32* out, u32 which) {
    *out = -1;
    // Without a featured side there is nothing to say. Otherwise the sample needs the right team:
    // 1 and 3 the featured side on the ball, 2 the other side on it, 4 the other side for the work
    // byte's actor.
    if (which < 1 || which > 4 || C.featuredSide == 255) return 0;
    const u8 holderTeam = cmqGetActorTeam(cmqGetTouchRecord(0));
    const u8 dTeam = cmqGetActorTeam(cmqGetWorkByteD());
    const bool ok = which == 1 || which == 3 ? holderTeam == C.featuredSide
                  : which == 2             ? holderTeam != C.featuredSide
                                           : dTeam != C.featuredSide;
    if (!ok) return 0;
    *out = C.spotlightSample[which];
    return *out != -1;
}

int cmtFeaturedSample(s32* out, u32 side, u32 index, u32 selector) {
    (void)side;
    *out = -1;
    // Finds the player the selector names and reads his sample for the index, provided he plays
    // for the featured side and recorded names are in use.
    if (index < 1 || index > 29 || C.featuredSide == 255) return 0;
    u8 team = 255, slot = 255;
    auto ofActor = [&](u32 a) {
        team = cmqGetActorTeam(a == 255 ? 1 : a);
        slot = cmqGetActorSlot(a);
    };
    switch (selector) {
    case 1: ofActor(cmqGetTouchRecord(0)); break;
    case 2: ofActor(cmqGetTouchRecord(1)); break;
    case 3: ofActor(cmqGetLinkedActorB(cmqGetTouchRecord(0))); break;
    case 4: ofActor(historyTarget()); break;
    case 5: team = u8(C.featuredSide); slot = u8(C.featuredSlot); break;
    case 7:
        if (C.featuredSlot == 255) return 0;
        ofActor(u32(C.featuredSlot));
        break;
    default: team = 0; slot = 0; break;   // 0, 6, 8 and above
    }
    if (cmqGetPlayerCallSetting() != 0) return 0;
    if (team != C.featuredSide || slot >= 32 || index == 29) return 0;
    // The same index is not used twice in a row, except 26 to 28.
    if (index != 26 && index != 27 && index != 28 && index == C.lastFeature) return 0;
    // Index 20 needs detail byte 13 in the newest entry, index 21 needs 12.
    if (index == 20 || index == 21) {
        // The newest presentation entry's detail byte names the moment.
        const u8* e = nullptr;
        if (!cmqFindPresentationEntry(&e, 0) || e[5] != (index == 20 ? 13 : 12)) return 0;
    }
    *out = C.featuredPlayerSample[slot][index - 1];
    if (*out == -1) return 0;
    // Remembered after a sample was found, so a failed try does not block the index next time.
    C.lastFeature = u8(index);
    return 1;
}

// x is a one-based word, table or family number and y mostly a side or subject selector, depending
// on the kind. The result is 1 when a sample was found; helpers that report success with -1 are
// caught by the last test.
int cmtResolveVariable(s32* out, u32 side, u32 kind, u32 x, u32 y, const ConditionBitset* set) {
    *out = -1;
    switch (kind) {
    case 1: {
        u8 s;
        cmtPickSide(&s, y);
        if (x < 1 || x > 9) return 0;   // 10 and beyond name no team word
        *out = C.teamName[s][x - 1];
        break;
    }
    case 2: return cmtNameLookup(out, side, x, y, set);
    case 3: cmtScoreSample(out, x, y); break;
    case 4: cmtCountSample(out, x, y); break;
    case 5:
        if (x < 1 || x > 8 || C.familyA[x] == -1) return 0;
        *out = familyDraw(C.familyA[x], C.familyARange[x]);
        break;
    case 6:
        if (x < 1 || x > 7) return 0;
        *out = familyDraw(C.familyB[x], C.familyBRange[x]);
        break;
    case 7: *out = familyC(x); break;
    case 8: cmtPickTeamNameSide(&C, out, y); break;
    case 9: cmtSpotlightSample(out, x); break;
    case 10: cmtFeaturedSample(out, side, x, y); break;
    case 12:
        // Draws one of 149786 to 149790; other languages keep -1.
        if (C.language == 5) *out = 149786 + s32(cmtRandBelow(5));
        break;
    case 15: {
        if (x != 1 || y != 1) return 0;
        if (cmtNameLookup(out, side, 1, 24, set)) return 1;
        // No player: the team of the formation screen's side, when it names one.
        int sd = -1, sl = -1;
        mstSideSlotA(&sd, &sl);
        // Changes the shared subject side for later items too. When the screen names no side, the
        // earlier subject side is used.
        if (sd == 0 || sd == 1) C.subjectSide = sd;
        *out = C.teamName[C.subjectSide & 1][0];
        break;
    }
    default: break;
    }
    return *out != -1;
}

// Returns 2 with a sample and 1 when there is nothing to play, except for operations 15 to 25,
// where the profile line's own result is passed on. The tables in the cases translate the item's
// argument into the numbering the helpers use.
int cmtResolveMain(s32* out, s32 v1, s32 v2, const PhraseItem* item, ConditionBitset* set) {
    const u32 op = piOp(*item), a = piArg(*item), side = piSide(*item);
    // A literal sample of side 3 is dropped when neither of its variables was resolved.
    if (side == 3 && v1 == -1 && v2 == -1 && op == 0) {
        *out = -1;
        return 1;
    }
    s32 r = 0;
    switch (op) {
    case 0: r = s32(item->main); break;
    case 28: r = s32(item->main); break;
    case 2: r = s32(0xbcbcbcbc); break;
    case 3: r = s32(0xdededede); break;
    case 1: {
        // Pairs of name word and subject selector: argument 3 asks for word 3 of the player found
        // by selector 14.
        static const u8 kWho[8][2] = {{1, 1}, {1, 23}, {3, 1}, {3, 14}, {4, 14}, {2, 1}, {3, 1}, {4, 1}};
        if (a < 8) cmtNameLookup(&r, side, kWho[a][0], kWho[a][1], set);
        else r = -1;
        break;
    }
    case 5: {
        u8 s;
        cmtPickSide(&s, piVar1Y(*item));
        // One-based team words: argument 0 reads word 6, and arguments from 5 on fall back to word
        // 1.
        static const u8 kWord[5] = {6, 7, 8, 6, 1};
        r = C.teamName[s][(a < 5 ? kWord[a] : 1) - 1];
        break;
    }
    case 6: {
        static const u8 kWhich[4] = {1, 2, 4, 3};
        cmtScoreSample(&r, a < 4 ? kWhich[a] : 0, piVar1Y(*item));
        break;
    }
    case 7: cmtCountSample(&r, a == 0 ? 4 : a == 1 ? 5 : 0, 0); break;
    case 8: {
        static const u8 kK[4] = {1, 2, 6, 4};
        const u32 k = a < 4 ? kK[a] : 0;
        r = k ? familyDraw(C.familyB[k], C.familyBRange[k]) : -1;
        break;
    }
    case 9: r = familyC(a == 0 ? 1 : a == 1 ? 2 : 0); break;
    case 10: {
        const u32 k = a < 8 ? a + 1 : 0;
        r = k && C.familyA[k] != -1 ? familyDraw(C.familyA[k], C.familyARange[k]) : -1;
        break;
    }
    // Arguments 26 to 29 share index 3; the others move up by one, so 5 asks for index 6.
    case 4: cmtFeaturedSample(&r, side, a >= 26 && a <= 29 ? 3 : a + 1, piVar1Y(*item)); break;
    case 13: {
        static const u8 kWhich[4] = {1, 2, 3, 4};
        cmtSpotlightSample(&r, a < 4 ? kWhich[a] : 0);
        break;
    }
    case 26: *out = r; return 1;
    case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        *out = -1;
        return cmtProfileLine(op, set);
    case 14: r = careerSample(a); break;
    default: r = -1; break;   // 11, 12, 27, 29-255
    }
    if (C.featuredSide != 255 && set && r != -1) {
        // Filter 1 drops the sample when the set's team is the featured side's opponent, 2 when it
        // is the featured side, and 3 in either case. It is skipped when there is no featured side
        // or no set.
        const u32 f = piSideFilter(*item);
        if ((f == 1 && set->team == otherSide(u8(C.featuredSide))) || (f == 2 && set->team == C.featuredSide) || f == 3)
            r = -1;
    }
    *out = r;
    return r == -1 ? 1 : 2;
}

// The name-call table.

u32 cmtNameCallFileIdOf(u32 language) { return language < 19 ? kNameCallFiles[language] : 0; }
// Uses the language stored by cmtNameCallReset, so the reset has to come first, as in the load and
// open calls below.
u32 cmtNameCallFileId() { return cmtNameCallFileIdOf(N.language); }

// Wipes the players' samples so that names from an earlier load cannot be spoken, takes the
// current language and releases a kept block.
void cmtNameCallReset() {
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < u32(kSquadSlots); ++k)
            if (MatchPlayer* p = mchPlayer(s, k))
                for (s32& w : p->nameCallSlots) w = -1;
    C.overrideNameA = C.overrideNameB = -1;
    N.language = cfgGet(0);
    N.filled = 0;
    cmtNameCallClose();
}

// Returns 0 when the language has no name file; the players then keep -1 after the reset.
int cmtNameCallLoad() {
    cmtNameCallReset();
    const u32 id = cmtNameCallFileId();
    if (!id) return 0;
    N.pending = 1;
    return fileLoad(id, filledCallback, nullptr, 0);
}

// Same start as cmtNameCallLoad, but the block stays open for cmtNameCallSample and
// cmtNameCallFind and no player is filled.
int cmtNameCallOpen() {
    cmtNameCallReset();
    const u32 id = cmtNameCallFileId();
    if (!id) return 0;
    N.pending = 1;
    return fileLoad(id, keptCallback, nullptr, 0);
}

int cmtNameCallLoaded() { return fileAllDone(); }

s32 cmtNameCallSample(u32 index, u32 who) {
    NameCallLayout l;
    // who counts from 0 here, while cmtNameLookup counts from 1.
    if (who > 3 || index >= kNameCallIndexCount || !keptLayout(&l)) return -1;
    s32 r[4];
    recordOf(mem::ptr<u8>(N.keptBlock), l, N.language, index, r);
    return r[who];
}

// Searches the kept block from index 0 and compares the first word of each record, so the lowest
// index wins when several share a sample. 0xffff means not found or no block open.
u32 cmtNameCallFind(s32 sample) {
    NameCallLayout l;
    if (!keptLayout(&l)) return 0xffff;
    for (u32 i = 0; i < kNameCallIndexCount; ++i) {
        s32 r[4];
        if (recordOf(mem::ptr<u8>(N.keptBlock), l, N.language, i, r) && r[0] == sample) return i;
    }
    return 0xffff;
}

int cmtNameCallClose() {
    if (N.keptBlock) memFree(mem::ptr<void>(N.keptBlock));
    // Zeroed after the free, so a second close does nothing and lookups report no block.
    N.keptBlock = N.keptSize = 0;
    return 1;
}

int cmtNameCallBlockValid(const u8* block, u32 size) {
    NameCallLayout l;
    return layoutOf(block, size, &l) ? 1 : 0;
}

int cmtNameCallRecord(const u8* block, u32 size, u32 language, u32 index, s32 out[4]) {
    NameCallLayout l;
    // Set before the layout test, so a rejected block also leaves -1 in the output.
    for (int i = 0; i < 4; ++i) out[i] = -1;
    return layoutOf(block, size, &l) ? recordOf(block, l, language, index, out) : 0;
}

// Returns the number of players who got at least one sample, or -1 for a block that fails the
// layout test, in which case the players are left as they were.
int cmtNameCallFill(u8* block, u32 size) {
    NameCallLayout l;
    if (!layoutOf(block, size, &l)) return -1;
    const MatchSetup* setup = mstSetup();
    int filled = 0;
    for (u32 s = 0; s < 2; ++s) {
        const TeamId team = setup ? setup->teamId[s] : 0;
        for (u32 k = 0; k < u32(kSquadSlots); ++k) {
            MatchPlayer* p = mchPlayer(s, k);
            if (!p) continue;
            // For teams 371 and 372 the name is found by squad slot, for the others by player id
            // and team.
            const u16 index = team == 371 || team == 372 ? dbSquadPlayerNameCall(team, k, 0)
                                                         : dbPlayerNameCallForTeam(p->playerId, team);
            s32 r[4];
            if (recordOf(block, l, N.language, index, r)) filled++;
            // Copied even when no record was found, so such a player ends with four times -1.
            std::memcpy(p->nameCallSlots, r, sizeof r);
        }
    }
    // Comes after the loop because the layout was read while the table still held offsets.
    fileRelocateBlock(block, size);
    C.overrideNameA = C.overrideNameB = -1;
    N.filled = filled;
    logf("cmt: names filled %d", filled);
    return filled;
}

int cmtNameCallFilledCount() { return N.filled; }
