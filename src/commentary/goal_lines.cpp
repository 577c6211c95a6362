#include "commentary/engine.h"
#include "commentary/goal.h"

#include "commentary/attempts.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "competition/career_record.h"
#include "match/match_actors.h"
#include "net/online.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstdlib>
#include <cstring>

namespace {

// What every builder reads about the goal.
struct Facts {
    // Scoring team, the other team and the scorer's actor number.
    u8 t, u, s;
    // Minute of this goal, of the scoring team's earlier goal and of the other team's latest; 255
    // stands for none in the last two.
    s32 m, m2, mo;
    u8 p;
    bool cz;
    s32 G0, G1, G, Gt, Gu;
    // Lead code of the scoring team. The replay task reads 13 as level, lower as behind and higher
    // as ahead.
    s32 c;
    bool L15, SO;
    s32 kind;
    s16 pg, pt;
    s32 on;
    bool cross, kick, setp;
    s32 af;
};

// The score, period and countdown are queried live, so the facts describe the moment of the call
// and not the moment of the goal. Any of info, tr and z may be null and then falls back to a
// neutral value, but r must be valid.
Facts factsOf(const CmtGoalRecord* r, const CommentaryMatchInfo* info, const LeadTracker* tr, const ZoneStats* z) {
    Facts f{};
    // The mask keeps the team usable as an index into the two-entry arrays. An unset 255 therefore
    // reads as team 1, which is why cmtGoalLineTask tests the raw value where that matters.
    f.t = r->scorerTeam & 1;
    f.u = f.t ^ 1;
    f.s = r->scorer;
    f.m = r->goalMinutes[f.t][0];
    f.m2 = r->goalMinutes[f.t][1];
    f.mo = r->goalMinutes[f.u][0];
    f.p = cmqGetPeriod();
    f.cz = cmqGetCountdown() == 0;
    f.G0 = cmqGetScore(0);
    f.G1 = cmqGetScore(1);
    f.G = f.G0 + f.G1;
    f.Gt = f.t ? f.G1 : f.G0;
    f.Gu = f.t ? f.G0 : f.G1;
    // Without a tracker the code is 13, so the goal counts neither as a lead nor as a deficit.
    f.c = tr ? cmtLeadAggCode(tr, f.t) : 13;
    f.L15 = cmtIsCode15or16(u32(f.c));
    f.SO = info && cmiIsSpotlightOpponent(info, f.t);
    f.kind = info ? info->kind : 0;
    cmqGetActorGoals(&f.pg, f.s);
    cmqGetActorGoalTotal(&f.pt, f.s);
    f.on = cmqGetActorOnMinute(f.s);
    f.cross = r->assistKind >= 4 && r->assistKind <= 6;
    f.kick = r->assistKind == 2 || r->assistKind == 3;
    f.setp = r->assistKind == 1;
    // Without zone statistics this is 0, which passes the plain "within cmtFrames(60)" tests.
    // Tests that need a period stamp check z themselves.
    f.af = z ? s32(cmtActiveFrames(z)) : 0;
    return f;
}

// Writes and reads go to the same set, so an expression using [] sees only what was written before
// it. Moving a summary bit above its parts changes its result.
struct Bits {
    ConditionBitset* set;
    void operator()(s32 b, bool on) const { cmtBitsetSet(set, b, on); }
    bool operator[](s32 b) const { return cmtBitsetTest(set, b); }
};

bool spare23(const CmtGoalRecord* r) { return r->spare == 2 || r->spare == 3; }

// Band i of the minute of the goal; several can hold at once.
bool band(const Facts& f, s32 i) {
    const s32 m = f.m;
    switch (i) {
    case 0: return m < 5;
    case 1: return m >= 5 && m < 10;
    case 2: return m >= 10 && m < 20;
    case 3: return m >= 20 && m < 35;
    case 4: return m >= 35 && m < 40;
    // The countdown test separates this band from the next: minute 44 with the countdown running
    // is band 5, and the same minute with it at zero in period 0 is band 6.
    case 5: return m >= 40 && m < 45 && !f.cz;
    case 6: return f.cz && f.p == 0;
    case 7: return m >= 45 && m < 50;
    case 8: return m >= 50 && m < 55;
    case 9: return m >= 55 && m < 65;
    case 10: return m >= 65 && m < 80;
    case 11: return m >= 80 && m < 85;
    case 12: return m >= 85 && m < 90 && !f.cz;
    case 13: return f.cz && f.p == 1;
    case 14: return m >= 90 && m < 95;
    case 15: return m >= 95 && m < 100;
    // Overlaps the band below on purpose of range: minute 107 in period 2 is in both 16 and 17,
    // while minute 102 is in 16 alone.
    case 16: return f.p == 2 && m >= 100;
    case 17: return m >= 105 && m < 110;
    case 18: return m >= 110 && m < 115;
    default: return f.p == 3 && m >= 115;
    }
}


}  // namespace

// Fills bits 0 to 39 from the clock, period and team. No zone statistics are passed on, so f.af is
// 0 here and must not be used.
int cmtGoalTimeBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tr) {
    const Facts f = factsOf(r, info, tr, nullptr);
    const Bits bit{set};
    const s32 m = f.m;
    bit(0, r->goalKind != 8);
    bit(1, f.p == 0);
    bit(12, f.p == 1);
    bit(23, f.p == 2);
    bit(27, f.p == 3);
    bit(2, m < 10);
    // Exact minutes only: minute 25 gives i = 3 and sets bit 6, while minute 26 sets none of the
    // seven.
    for (s32 i = 0; i < 7; ++i) bit(3 + i, m == 10 + 5 * i);
    bit(10, m >= 41 && m <= 44);
    // The same fact goes into bits 11, 22 and 31; which period it belongs to is told by the period
    // bits above.
    bit(11, f.cz);
    bit(22, f.cz);
    bit(31, f.cz);
    bit(13, m < 55);
    for (s32 i = 0; i < 7; ++i) bit(14 + i, m == 55 + 5 * i);
    bit(21, m >= 86 && m <= 89);
    // These are nested upper limits, not bands: minute 103 sets 26, 28, 29 and 30, and minute 12
    // sets all six. Only together with a period bit do they place the goal.
    bit(24, m < 96);
    bit(25, m < 100);
    bit(26, m < 106);
    bit(28, m < 111);
    bit(29, m < 115);
    bit(30, m < 120);
    // Holds when level, when ahead by code 16 with this team recorded as the taker, or from code
    // 17 up. The tracker is tested before aggTaker is read because it can be null.
    const bool strong = f.c == 13 || (f.c == 16 && tr && tr->aggTaker == f.t) || f.c >= 17;
    bit(32, f.SO && strong && (bit[21] || bit[22] || bit[23] || bit[26] || bit[27] || bit[30]));
    bit(33, m >= 86 && f.c == 13);
    const s16 run = info ? info->side[f.t].flagRun : 0;
    // Runs of 3 and 4 count only on the team's first goal of the match. From 5 up the goal count
    // no longer matters, and 255 is kept out because it is not a real run length.
    bit(34, run == 4 && f.Gt == 1);
    bit(35, run == 3 && f.Gt == 1);
    bit(36, run >= 5 && run != 255);
    bit(37, f.t == 0);
    bit(38, f.t == 1);
    bit(39, f.cz && f.p == 1 && f.c == 10);
    // Bit 482 reads a league-programme word that no mode here provides.
    return 1;
}

// Fills bits 40 to 88 with what the goal did to the lead, and 390 to 481 with minute limits and
// bands.
int cmtGoalLeadBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tr, ZoneStats* z) {
    const Facts f = factsOf(r, info, tr, z);
    const Bits bit{set};
    const s32 m = f.m, c = f.c;
    // 255 stands for no taker. It can never equal f.t, but "not this team" would be true for it,
    // so bit 69 has to exclude it explicitly.
    const u8 taker = tr ? tr->aggTaker : 255;
    const u8 levels = tr ? tr->levelCount[f.t] : 0;
    const bool nSO = !f.SO;
    bit(40, r->goalKind != 8 && !r->restartGoal);
    bit(41, f.SO);
    bit(42, c >= 17);
    bit(83, c >= 17);
    bit(43, f.L15 && taker == f.t);
    bit(67, f.L15 && taker == f.t);
    // One condition is written to several bit numbers here and in the similar loops below, so a
    // change to it reaches all of them at once.
    for (s32 b : {44, 50, 58}) bit(b, c == 13);
    bit(45, f.G == 1 && m < 4);
    bit(46, c == 17 && f.G == 2 && f.af < cmtFrames(60));
    bit(47, cmiIsSecondLegKind(f.kind) && f.p < 2);
    bit(48, levels >= 2 && f.L15);
    bit(49, f.L15);
    bit(51, m >= 70 && f.G == 1);
    bit(52, cmiIsFirstLegKind(f.kind));
    for (s32 b : {53, 55, 65, 68, 74, 76, 88}) bit(b, nSO);
    bit(54, info && info->venue == 2 && f.p >= 2 && f.L15);
    bit(56, f.G == 1);
    bit(57, f.t == 1 && !(info && cmiCompGroupF(info)));
    bit(59, levels == 1 && (m >= 82 || (f.p == 2 && m >= 100) || (f.p == 3 && m >= 115)));
    for (s32 b : {60, 63, 71}) bit(b, f.t == r->userSide);
    // With userSide at 255 the comparison value is 254, so neither this list nor the one above is
    // set.
    for (s32 b : {61, 64, 72}) bit(b, f.t == (r->userSide ^ 1));
    bit(62, levels >= 2);
    bit(66, f.L15 && taker == f.t && tr && tr->leadCount[f.t] == 2);
    bit(69, f.L15 && taker != 255 && taker != f.t);
    bit(70, f.p >= 2);
    bit(73, info && cmiIsSpotlightSide(info, f.t));
    bit(75, c >= 18 || (c == 17 && m >= 76));
    bit(77, c < 13);
    bit(78, c == 10);
    bit(80, c == 9);
    bit(81, c == 8);
    bit(82, c == 7);
    bit(79, m >= 75 && nSO);
    for (s32 i = 0; i < 3; ++i) bit(84 + i, c == 17 + i);
    // Two quick goals by one team with no goal by the opponent between them, inside the same
    // 45-minute block. Minutes 41 and 44 pass, as both divide to 0; 43 and 46 fail, as they divide
    // to 0 and 1. An earlier goal at 45 is excluded because 45 / 45 is already 1 and would pair
    // with the next half.
    bit(87, r->prevScorerTeam == f.t && f.m2 != 255 && m - f.m2 < 5 && m / 45 == f.m2 / 45 && f.m2 != 45);
    bit(390, c == 19 || (c == 17 && m >= 76));
    const s32 limits[5] = {35, 45, 65, 80, 90};
    // Each limit is written to two runs of five bits. Minute 50 is below 65, 80 and 90, so it sets
    // 394 to 396 and 399 to 401.
    for (s32 i = 0; i < 5; ++i) {
        bit(392 + i, m < limits[i]);
        bit(397 + i, m < limits[i]);
    }
    // The twenty bands are stored four times, up to bit 481. Minute 7 is band 1 and sets 403, 423,
    // 443 and 463.
    for (s32 i = 0; i < 20; ++i)
        for (s32 base : {402, 422, 442, 462}) bit(base + i, band(f, i));
    return 1;
}

// Fills bits 89 to 154 and a few from 352 to 367 with the scorer and the way the goal was made. It
// must run before cmtGoalTallyBits, which reads bits 122 to 125.
int cmtGoalScorerBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tr,
                      ZoneStats* z) {
    const Facts f = factsOf(r, info, tr, z);
    const Bits bit{set};
    const s32 m = f.m;
    const u8 line = cmqGetActorLine(f.s);
    const u8 foot = cmqGetActorStrongFoot(f.s);
    // 255 means no figure is known, so the "three or more" test on it has to rule that value out.
    const s32 lg = info ? cmiPlayerLastGoals(info, f.s) : 255;
    const s32 m2 = f.m2;
    // True when the team's earlier goal fell in the period now being played. An earlier goal at 30
    // counts in period 0 but not in period 1, and an unset 255 falls outside all four ranges.
    const bool here = (f.p == 0 && m2 <= 45) || (f.p == 1 && m2 >= 46 && m2 <= 90) ||
                      (f.p == 2 && m2 >= 91 && m2 <= 105) || (f.p == 3 && m2 >= 106 && m2 <= 120);
    bit(89, !f.SO);
    bit(90, cmtFirstNamedGoal(f.s));
    bit(91, f.pg == 3 || f.pg == 6);
    bit(92, f.pg == 3 || f.pg == 6);
    bit(93, f.pg == 6);
    bit(94, f.pg == 3);
    bit(95, lg >= 3 && lg != 255);
    bit(96, info && cmiIsCompetitionStart(info));
    bit(97, m - f.on < 10 && f.on != 0);
    bit(98, r->finishFlagA);
    bit(99, r->approachSide != 4);
    for (s32 i = 0; i < 3; ++i) bit(100 + i, r->approachSide == 1 + i);
    bit(103, r->goalKind == 10);
    bit(104, r->goalKind == 1 && spare23(r));
    bit(105, info && cmiIsKnockoutKind(info));
    bit(106, r->goalKind == 1);
    bit(107, r->goalKind == 1);
    // A second goal in a row by one scorer in this period: entries 0 and 1 match, and entry 2 must
    // differ so that a third one does not qualify.
    bit(108, r->prevScorerTeam == f.t && r->scorerValues[1] == r->scorerValues[0] &&
                 r->scorerValues[2] != r->scorerValues[0] && here);
    bit(109, f.pg == 2);
    bit(112, f.pg == 2);
    bit(110, f.pg == 4);
    bit(111, f.pg == 5);
    bit(113, f.pg == 4 || f.pg == 5);
    // The goal came within cmtFrames(60) of the stamp of the current period.
    bit(114, z && f.af - s32(cmtPeriodStamp(z, f.p)) <= cmtFrames(60));
    bit(115, f.p == 0);
    bit(116, f.p == 1);
    bit(117, f.G == 1 && m >= 66);
    bit(118, f.c == 10 && f.p == 1);
    bit(120, r->goalKind == 5);
    bit(121, cmtIsCodeSet(r->goalKind));
    // The roll is made only for a cross, and its outcome is kept in the bit. Bit 159 later depends
    // on that outcome, so it must read the bit and not roll again.
    bit(122, f.cross && cmtRandPercent(70));
    for (s32 i = 0; i < 3; ++i) bit(123 + i, r->crossSide == 1 + i);
    bit(126, f.cross && gwbGet()->run.workActor != 255);
    bit(127, f.kick || f.setp);
    bit(128, f.kick);
    bit(134, f.kick);
    for (s32 b : {129, 135, 366}) bit(b, f.setp);
    bit(132, r->goalKind == 2);
    bit(367, r->goalKind == 2);
    bit(133, f.cross);
    bit(364, f.cross);
    bit(137, cmtIsCode6or13(r->goalKind));
    bit(138, r->finishIsShot);
    bit(140, line == 3);
    bit(141, line == 2);
    bit(142, line == 1);
    bit(143, cmqGetActorMotionFlag(f.s));
    bit(144, foot == 0 && r->finishDetail == 13);
    bit(145, foot == 1 && r->finishDetail == 12);
    bit(146, r->approachSide == 4);
    bit(150, r->goalLane == 2);
    bit(151, r->goalLane == 1);
    bit(152, r->goalLane == 3);
    bit(153, r->goalKind == 8);
    bit(154, m == 89 && f.L15);
    // Holds at minutes such as 45 and 90 while the countdown has not yet reached zero; bit 372
    // repeats it for the play group.
    bit(352, m % 45 == 0 && !f.cz);
    bit(365, r->assistKind == 2);
    return 1;
}

// Fills bits 159 to 188 and 483 to 495 with goal totals, scoring runs and career marks. For a
// restart goal it returns before writing anything, so those bits keep the state they had.
int cmtGoalTallyBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tr, ZoneStats* z) {
    if (r->restartGoal) return 0;
    const Facts f = factsOf(r, info, tr, z);
    const Bits bit{set};
    // Adds one for the present match to the run on record: a recorded run of 2 becomes 3 and sets
    // bit 180.
    const s32 run = (info ? cmiPlayerScoringRun(info, f.s) : 0) + 1;
    // The language test lowers the smallest total worth mentioning from 2 goals to 1.
    const s32 low = cmtLanguageIs(1, {5}) ? 1 : 2;
    const s32 pt = f.pt;
    // Gives way to the cross lines: it is clear if the scorer builder set any of 122 to 125.
    bit(159, !(f.SO || bit[122] || bit[123] || bit[124] || bit[125]));
    // The total is one short of the target, for instance 4 goals against a stageTarget of 5, from
    // round 3 on.
    bit(160, f.kind == 6 && info && pt == info->stageTarget - 1 && info->round >= 3);
    const bool groupE = info && cmiCompGroupE(info);
    bit(162, f.kind == 6 && !groupE && pt >= low && pt <= 7);
    for (s32 i = 0; i < 7; ++i) bit(163 + i, pt == 1 + i);
    bit(170, info && (cmiIsKnockoutKind(info) || groupE) && pt >= 2 && pt <= 7);
    // Summary of 162 and 170, so it has to follow both although its number is lower.
    bit(161, bit[162] || bit[170]);
    // Same totals as bits 163 to 169 but starting at 2, so a total of 3 sets both 165 and 172.
    for (s32 i = 0; i < 6; ++i) bit(171 + i, pt == 2 + i);
    // The scorer has made all of the team's goals, and at least four of them.
    bit(177, f.pg == f.Gt && f.pg >= 4);
    bit(178, run >= 2 && f.pg == 1);
    for (s32 i = 0; i < 10; ++i) bit(179 + i, run == 2 + i);
    // Career marks apply only in mode 13, when the scorer is the career player and the season
    // state byte is not 1. Otherwise 483 to 495 are not written.
    if (gwbGameMode() == 13 && mdaCareerPlayerFlag() && u16(mchActor(f.s)->playerId) == mdaCareerPlayerId() &&
        mdaSeasonStateByte() != 1) {
        s16 carried = 0;
        // Copied byte by byte because the field sits in a raw byte record and need not be aligned
        // for an s16. With no record the carried total stays 0.
        if (const u8* sub = mdaLeagueSubRecord()) std::memcpy(&carried, sub + 12, 2);
        const s32 sum = carried + f.pg;
        static const s32 kMarks[12] = {1, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
        bool any = false;
        for (s32 i = 0; i < 12; ++i) {
            // A carried total of 48 plus 2 goals in this match makes 50, which sets bit 485 and
            // then the summary bit 483. A total of 51 sets nothing, so a mark is matched only when
            // hit exactly.
            bit(484 + i, sum == kMarks[i]);
            any = any || sum == kMarks[i];
        }
        bit(483, any);
    }
    return 1;
}

// Fills bits 189 to 208 and 370, relating the goal to the user's side, the match conditions and
// the director byte.
int cmtGoalSideBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tr, ZoneStats* z) {
    const Facts f = factsOf(r, info, tr, z);
    const Bits bit{set};
    const u8 d = cmqGetDirectorByte();
    // Starts at 255 so that with no user side bit 200 stays clear; the w < 2 test does the same
    // for bit 201.
    u8 w = 255;
    cmtUserSide(&w, 0, 255);
    const MatchSetup* ms = mstSetup();
    const u8 O0 = ms ? ms->matchCondition[0] : 0, O1 = ms ? ms->matchCondition[1] : 0;
    const s32 c = f.c;
    bit(189, !f.SO);
    bit(190, c == 11);
    bit(191, f.m >= 80 && c == 13);
    bit(193, c == 13 && f.cz && f.p == 1);
    bit(194, f.p == 1 && f.G == 1);
    bit(195, d >= 2);
    bit(197, c == 13);
    bit(198, tr && tr->leadCount[f.t] >= 2 && c == 16);
    bit(199, c == 17 && f.Gt == 2 && r->goalKind != 8);
    bit(200, f.t == w);
    bit(201, w < 2 && f.t == (w ^ 1));
    bit(202, c == 10);
    bit(203, f.m >= 86);
    bit(204, d >= 3 && O0 && f.t == 0);
    bit(206, d < 2 && O0 && f.t == 0);
    bit(207, d >= 3 && O1 && f.t == 1);
    bit(208, f.t == 1 && d == 2);
    bit(370, c == 9);
    return 1;
}

// Fills bits 210 to 374 from the scorer's history, the state of the match and the details of the
// finish. Several summaries have lower numbers than their parts, so follow the order of the
// statements and not of the numbers.
int cmtGoalPlayBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tr, ZoneStats* z) {
    const Facts f = factsOf(r, info, tr, z);
    const Bits bit{set};
    const s32 m = f.m, c = f.c;
    const u8 taker = tr ? tr->aggTaker : 255;
    const s32 lg = info ? cmiPlayerLastGoals(info, f.s) : 255;
    const s32 ls = info ? cmiPlayerLastStatA(info, f.s) : 255;
    auto fl = [&](u32 mask) { return info && cmiPlayerFlagsRuled(info, f.s, mask); };
    const s32 st = cmqCountTeamStats21And22(0) + cmqCountTeamStats21And22(1);
    // An answer to the opponent: their latest goal lies after this team's earlier one and less
    // than five minutes back. With minutes 10, 60 and now 63, 10 < 60 and 63 - 60 = 3, so it
    // holds.
    const bool reply = f.mo != 255 && f.m2 < f.mo && m - f.mo < 5;
    bit(210, f.SO);
    bit(270, f.SO);
    for (s32 b : {211, 243, 251}) bit(b, f.G == 1);
    bit(212, m >= 80);
    bit(213, c == 13 || (c == 16 && taker == f.t));
    bit(214, c < 7);
    // Scored within ten minutes of coming on, for example on at 70 and scoring at 78. Entry
    // minutes 0 and 255 are excluded, as 255 would give a negative difference and always pass.
    bit(215, m - f.on < 10 && f.on != 0 && f.on != 255);
    // Bit 216 ands the entry minute itself into a count test; what it means is open, so it stays clear.
    bit(222, fl(1));
    bit(223, fl(2));
    bit(224, fl(4));
    bit(226, lg == 6);
    bit(227, lg == 3);
    bit(228, fl(8));
    bit(230, ls == 3);
    bit(231, fl(16));
    bit(232, fl(32));
    bit(233, fl(64));
    // Any notable fact about the scorer's past. It reads the bits just written, so a new fact has
    // to be set above it and added here.
    bit(234, bit[222] || bit[223] || bit[224] || bit[226] || bit[227] || bit[228] || bit[230] || bit[231] ||
                 bit[232] || bit[233]);
    bit(235, bit[222] || bit[223] || bit[224]);
    bit(236, f.G == 1 && m < 10);
    bit(239, f.G == 1 && m < 10);
    for (s32 b : {237, 240, 250, 259}) bit(b, c == 13);
    for (s32 b : {238, 241, 252}) bit(b, taker == f.t);
    // Reads 236 to 238 and therefore stands after them.
    bit(217, bit[236] || bit[237] || bit[238]);
    bit(242, f.af <= cmtFrames(60));
    bit(244, !f.SO);
    bit(256, !f.SO);
    bit(247, c == 17 && f.Gt == 2);
    // Two up with both goals scored since the break: none in period 0, and this one within
    // cmtFrames(60) of the stamp of period 1.
    bit(248, c == 17 && f.Gt == 2 && f.p == 1 && cmqGetPeriodGoals(f.t, 0) == 0 && z &&
                 f.af - s32(cmtPeriodStamp(z, 1)) <= cmtFrames(60));
    {
        const MatchSetup* ms = mstSetup();
        // The time window depends on the commentaryOption setting, and a missing setup takes the
        // longer one. Both ends are exclusive, so a countdown of cmtFrames(25) passes under the
        // short window only.
        const bool shortT = ms && ms->commentaryOption < 6;
        const s32 lo = cmtFrames(shortT ? 20.0f : 50.0f), hi = cmtFrames(shortT ? 30.0f : 70.0f);
        const s32 cd = s32(cmqGetCountdown());
        bit(249, f.p == 1 && lo < cd && cd < hi);
    }
    bit(253, f.cz && f.p == 1);
    bit(254, c == 13 && r->goalKind == 8);
    bit(255, c == 16 && taker == f.t);
    bit(258, c == 16);
    bit(261, f.G >= 2 && std::abs(f.G0 - f.G1) == 1 && reply);
    bit(262, r->goalKind == 8);
    bit(263, r->longRange);
    // The same scorer twice running for one team from the same kind of assist; kind 10 does not
    // count as a repeat.
    bit(265, r->scorerValues[0] == r->scorerValues[1] && r->prevScorerTeam == f.t &&
                 r->assistKind == r->prevAssistKind && r->prevAssistKind != 10);
    bit(266, r->handlerFlagCopy);
    bit(267, r->linkedDelivery);
    bit(268, f.pg == 3 && std::abs(f.G0 - f.G1) < 3);
    bit(269, c == 18 && f.Gt == 3);
    bit(277, r->approachSide != 4 && cmqQueryActor(f.s) != r->lastActor);
    bit(278, r->approachSide == 3);
    bit(279, r->approachSide == 1 || r->approachSide == 2);
    bit(280, r->assistKind == 7);
    bit(281, f.cross);
    bit(282, r->finishBit2);
    bit(283, r->deliveryFlag);
    bit(284, cmtIsCodeSet(r->goalKind));
    bit(285, cmqGetActorSizeValue(f.s) >= 183 && (r->goalKind == 4 || r->goalKind == 11));
    bit(286, r->crossSide == 1);
    bit(287, r->goalKind == 2);
    bit(288, f.cross && gwbGet()->run.workActor != 255);
    bit(289, r->goalKind == 10 || f.setp);
    bit(290, m < 10);
    bit(291, r->setPieceShot || f.kick);
    bit(293, st == 1);
    bit(296, st == 1);
    bit(294, r->setPieceShot);
    bit(299, r->setPieceShot);
    bit(297, r->assistKind == 3);
    bit(300, cmtIsCode6or13(r->goalKind));
    bit(301, r->finishFlagA);
    bit(302, r->assistKind == 8);
    bit(316, r->bigFinish);
    bit(317, r->assistKind == 9);
    bit(318, r->nearPost);
    bit(325, r->finishIsShot);
    bit(327, r->finishDetail == 13);
    bit(328, r->finishDetail == 12);
    bit(336, r->finishFlagB && spare23(r));
    bit(337, !(info && cmiHasSpotlightTeam(info)));
    // First goal of the match by a player with this mode bit; in mode 13 it is dropped while the
    // season state byte is 1.
    bit(338, cmqGetPlayerModeBit0(f.t, mchActor(f.s)->slot) && f.pg == 1 &&
                 (gwbGameMode() != 13 || mdaSeasonStateByte() != 1));
    bit(339, r->defenderTouch);
    bit(342, r->closeFinish);
    bit(372, m % 45 == 0 && !f.cz);
    bit(373, c == 8);
    bit(374, r->goalKind == 2 && r->finishFlagC);
    return 1;
}

// Reads the record, lead tracker, match info and zone statistics from slots 0, 1, 2 and 4. The
// last three may be null, but the record may not. The task ends after one attempt, whatever cmtSay
// makes of it.
int cmtGoalLineTask(CommentaryTask* t) {
    CmtGoalRecord* r = static_cast<CmtGoalRecord*>(t->data[0]);
    LeadTracker* tr = static_cast<LeadTracker*>(t->data[1]);
    CommentaryMatchInfo* info = static_cast<CommentaryMatchInfo*>(t->data[2]);
    ZoneStats* z = static_cast<ZoneStats*>(t->data[4]);
    cmtGoalQuickLine(r, tr);
    // Sixteen words hold 512 bits, enough for the 496 declared below. The highest bit written is
    // 495, so a new bit beyond it needs a larger count, and past 511 more words too.
    u32 words[16];
    ConditionBitset set;
    cmtBitsetInit(&set, 496, words);
    cmtBitsetSetTeam(&set, r->scorerTeam);
    cmtBitsetSetSides(&set, r->scorerTeam, cmqGetControlMode());
    cmtGoalTimeBits(&set, r, info, tr);
    cmtGoalLeadBits(&set, r, info, tr, z);
    cmtGoalScorerBits(&set, r, info, tr, z);
    // Has to stay after the scorer builder, whose bits 122 to 125 it reads.
    cmtGoalTallyBits(&set, r, info, tr, z);
    cmtGoalSideBits(&set, r, info, tr, z);
    cmtGoalPlayBits(&set, r, info, tr, z);
    if (!r->restartGoal) {
        // Tests the raw team here, unlike factsOf, so an unset scorer team gives the neutral code
        // 13 and not the lead of team 1.
        const s32 c = tr && r->scorerTeam < 2 ? cmtLeadAggCode(tr, r->scorerTeam) : 13;
        cmtBitsetSet(&set, 343, info && cmiIsSecondLegKind(info->kind));
        cmtBitsetSet(&set, 347, c == 15);
        cmtBitsetSet(&set, 350, c == 15);
        cmtBitsetSet(&set, 348, c == 11);
        cmtBitsetSet(&set, 351, c == 11);
        cmtBitsetSet(&set, 344, c == 11 || c == 15);
    }
    cmtSay(79, &set, 1);
    cmtTaskEnd(t);
    return 1;
}

// Builds a separate numbering of 71 bits, so a number here has nothing to do with the same number
// in the goal line. Nothing is said online.
int cmtReplayLineTask(CommentaryTask* t) {
    if (onlIsOnline()) return 0;
    CmtGoalRecord* r = static_cast<CmtGoalRecord*>(t->data[0]);
    LeadTracker* tr = static_cast<LeadTracker*>(t->data[1]);
    CommentaryMatchInfo* info = static_cast<CommentaryMatchInfo*>(t->data[2]);
    ZoneStats* z = static_cast<ZoneStats*>(t->data[4]);
    const Facts f = factsOf(r, info, tr, z);
    const u8 t0 = f.t;
    const bool A = t0 == r->userSide;
    const bool B = r->userSide < 2 && t0 == (r->userSide ^ 1);
    const bool one = f.G == 1;
    // A gap below 3 is strong and 4 or more is weak, so exactly 3 is neither and clears bits 18
    // and 37. Missing info gives 0, which is strong.
    const s32 gap = info ? info->strengthGap[t0] : 0;
    const bool strong = gap < 3, weak = gap >= 4;
    const bool ahead = f.c >= 14, behind = f.c < 13;
    // The score stands exactly at the target of both teams, not merely at or past it.
    const bool hit = info && cmiRuleTarget(info, t0) == f.Gt && cmiRuleTarget(info, f.u) == f.Gu;
    const bool late = (f.m >= 80 && f.p == 1) || f.m >= 115;
    // Taken from the score code, while f.c comes from the aggregate code, so the two can differ.
    // Only half16 uses this one.
    const s32 k = tr ? cmtLeadScoreCode(tr, t0) : 13;
    const bool won2 = (f.p == 0 && f.G == 2 && f.Gt == 2) || f.c >= 18;
    const bool half16 = f.p == 1 && k == 16;
    const bool lead16 = tr && tr->aggTaker == t0 && f.c == 16;
    const bool extra16 = f.p >= 2 && f.c == 16 && !r->restartGoal;
    u8 rs = 255;
    cmtUserSide(&rs, 2, 255);
    // Without a tracker this is false, so the negated bits 40, 43 and 50 are then set.
    auto gl = [&](u32 x) { return tr && cmtLeadGoalless(tr, x); };
    const bool nSO = !f.SO;
    u32 words[3];
    ConditionBitset set;
    cmtBitsetInit(&set, 71, words);
    cmtBitsetSetTeam(&set, t0);
    const Bits bit{&set};
    bit(0, info && cmiHasSpotlightTeam(info) && cmtEventFlagA());
    bit(3, A);
    bit(14, A);
    bit(4, B);
    bit(15, B);
    bit(6, one && A && f.p == 0 && cmtRandPercent(50));
    bit(8, A && info && info->objective[t0] == 14 && hit);
    bit(9, f.c == 13);
    bit(10, lead16);
    bit(11, f.c >= 17);
    // Parts come before summaries here: 8 to 11 feed 7, then 6, 7 and 12 feed 5, which feeds 1.
    bit(7, late && A && (bit[8] || bit[9] || bit[10] || bit[11]));
    bit(12, late && B && info && info->objective[f.u] == 14 && (lead16 || f.c < 10 || hit));
    bit(5, bit[6] || bit[7] || bit[12]);
    bit(1, bit[5]);
    bit(20, f.p == 0 && f.G == 2 && f.Gt == 2);
    for (s32 b : {21, 26, 31}) bit(b, half16);
    for (s32 b : {22, 27, 32, 35}) bit(b, extra16);
    bit(24, f.p == 0 && one);
    bit(29, f.p == 0 && one);
    for (s32 b : {25, 30, 34}) bit(b, won2);
    // Bits 19, 23, 28 and 33 cover the four pairings of strong or weak with user's side ahead or
    // other side behind, and 18 joins them. A strong user side going 2-0 up in period 0 sets 20,
    // then 19, then 18.
    bit(19, strong && A && ahead && (bit[20] || bit[21] || bit[22]));
    bit(23, strong && B && behind && (bit[24] || bit[25] || bit[26] || bit[27]));
    bit(28, weak && A && ahead && (bit[29] || bit[30] || bit[31] || bit[32]));
    bit(33, weak && B && behind && (bit[34] || bit[35]));
    bit(18, bit[19] || bit[23] || bit[28] || bit[33]);
    bit(38, strong && A && ahead);
    bit(41, strong && B && behind);
    bit(44, weak && A && ahead);
    bit(47, weak && B && behind);
    bit(37, bit[38] || bit[41] || bit[44] || bit[47]);
    s32 s17a = 0, s17b = 0;
    cmqGetTeamStat17(&s17a, 0);
    cmqGetTeamStat17(&s17b, 1);
    // Needs the stat to be zero for both teams as well as one of the four pairings.
    bit(17, r->goalKind != 8 && s17a + s17b == 0 && bit[37] && bit[18]);
    bit(39, gl(f.u));
    bit(40, !gl(f.u));
    bit(42, gl(t0));
    bit(49, gl(t0));
    bit(43, !gl(t0));
    bit(50, !gl(t0));
    bit(53, one && nSO);
    bit(54, t0 == rs);
    bit(55, rs < 2 && t0 == (rs ^ 1));
    bit(56, f.L15 && f.G != 1 && nSO);
    bit(57, f.c == 13 && nSO);
    bit(58, f.c >= 17 && f.m >= 11 && f.m <= 75 && nSO);
    bit(59, f.c == 10 && t0 == rs);
    bit(60, r->assistKind >= 1 && r->assistKind <= 3);
    bit(61, r->prevAssistKind >= 1 && r->prevAssistKind <= 3);
    bit(62, r->assistKind == 3);
    bit(64, r->assistKind == 3);
    bit(63, r->assistKind == 2);
    bit(65, r->assistKind == 8 && cmtRandPercent(30));
    bit(66, r->goalKind == 1 && spare23(r));
    bit(67, r->spare == 2);
    bit(68, r->spare == 3);
    bit(69, r->goalKind == 2 && cmtRandPercent(30));
    bit(70, r->finishBit3);
    // Joins all the reasons for this part of the line, so it must stay last; bits 17 and 53 to 69
    // have to be final by then.
    bit(52, nSO && (bit[17] || bit[53] || bit[56] || bit[57] || bit[58] || bit[59] || bit[60] || bit[65] ||
                    bit[66] || bit[69]));
    cmtSay(77, &set, 1);
    cmtTaskEnd(t);
    return 0;
}
