/*
 * Answers queries about a competition from one LcoState: the competition's id, the match sub-kind,
 * a roster of player records and the players' mode flags. Apart from the month calculation, each
 * entry fetches that state through live() and checks it for null before reaching into it. The
 * shared roster and mode helpers do the lookups by player id.
 */
#include "overlays/league_common/league_common.h"

#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"

namespace {

struct LcoState {
    u32 competitionId;
    // Indexed by mode bit; the Next calls count up entries 1, 3 and 4.
    u32 bitQueries[5];  // companions step through the players asked
    ModeRoster roster;
    ModeFlags flags;
    u32 matchSubKind;
};

const StandInFn* fns();
LcoState* live(const char* entry) { return stiState<LcoState>(kLcoArea, fns(), entry); }

void* abilities(LcoState* s, u32 id) { return s ? rosterRecord(&s->roster, id) : nullptr; }

}  // namespace

void* lcoPlayerRecord(u32 id) { return abilities(live("lcoPlayerRecord"), id); }

u32 lcoCompetitionId() {
    LcoState* s = live("lcoCompetitionId");
    return s ? s->competitionId : 0;
}

void lcoSetCompetitionId(u32 id) {
    if (LcoState* s = live("lcoSetCompetitionId")) s->competitionId = id;
}

// The calendar value counts days from the first of August.
u8 lcoMonthOfDate(u32 date) { return u8((7 + date / 30) % 12 + 1); }

u32 lcoMatchSubKind() {
    LcoState* s = live("lcoMatchSubKind");
    return s ? s->matchSubKind : 0;
}

void lcoSetMatchSubKind(u32 kind) {
    if (LcoState* s = live("lcoSetMatchSubKind")) s->matchSubKind = kind;
}

namespace {
// Without this check the address of a member of no state would be handed to the mode helpers.
ModeFlags* flagsOf(LcoState* s) { return s ? &s->flags : nullptr; }
}  // namespace

int lcoModeBit0(u32 id) { return modeBit(flagsOf(live("lcoModeBit0")), id, 0); }
// The second argument plays no part here or in bits 3 and 4, so the answer is the same for both
// sides.
int lcoModeBit1(u32 id, u32) { return modeBit(flagsOf(live("lcoModeBit1")), id, 1); }
int lcoModeBit2(u32 id) { return modeBit(flagsOf(live("lcoModeBit2")), id, 2); }
int lcoModeBit3(u32 id, u32) { return modeBit(flagsOf(live("lcoModeBit3")), id, 3); }
int lcoModeBit4(u32 id, u32) { return modeBit(flagsOf(live("lcoModeBit4")), id, 4); }
void lcoModeBit1Next(u32, u32) {
    if (LcoState* s = live("lcoModeBit1Next")) s->bitQueries[1]++;
}
void lcoModeBit3Next(u32, u32) {
    if (LcoState* s = live("lcoModeBit3Next")) s->bitQueries[3]++;
}
void lcoModeBit4Next(u32, u32) {
    if (LcoState* s = live("lcoModeBit4Next")) s->bitQueries[4]++;
}
s32 lcoModeValueA(u32 id, u32) { return modeValueA(flagsOf(live("lcoModeValueA")), id); }
s32 lcoModeValueB(u32 id) { return modeValueB(flagsOf(live("lcoModeValueB")), id); }
u32 lcoModeValueC(u32 id) { return modeValueC(flagsOf(live("lcoModeValueC")), id); }
void lcoSetModeData(u32 id, u8 bits, s32 a, s32 b, u32 c) {
    modeSetData(flagsOf(live("lcoSetModeData")), id, bits, a, b, c);
}

namespace {

// The setters are not in this table, only the queries and the Next calls.
const StandInFn kLcoFns[] = {
    STI_FN(lcoPlayerRecord), STI_FN(lcoCompetitionId), STI_FN(lcoModeBit0),   STI_FN(lcoModeBit1),
    STI_FN(lcoModeBit1Next), STI_FN(lcoModeBit2),      STI_FN(lcoModeBit3),   STI_FN(lcoModeBit3Next),
    STI_FN(lcoModeBit4),     STI_FN(lcoModeBit4Next),  STI_FN(lcoModeValueA), STI_FN(lcoModeValueB),
    STI_FN(lcoModeValueC),   STI_FN(lcoMonthOfDate),    STI_FN(lcoMatchSubKind),
};
const StandInFn* fns() { return kLcoFns; }

}  // namespace

// The two sizes add up to sizeof(LcoState), so a new field enlarges the second by itself. The
// struct must not shrink below 64 bytes, or the subtraction would wrap.
extern const StandIn kLcoStandIn{"league_common", kLcoOverlay, kLcoArea, kLcoFns, std::size(kLcoFns), nullptr, 0,
                                 64, sizeof(LcoState) - 64, nullptr};
