// The crowd's reactions to match situations: each process classifies one kind
// of situation into a variant, plays the cue of its variant and holds it.
#include "sound/crowd_common.h"

using namespace crowd;

namespace {

// Read as base + variant, with a base per process. The same cue stands in several places, 26 at
// entries 2 and 8 for example, which is why peers are compared by cue and not by entry.
constexpr u8 kReactionCues[95] = {
    8,  10, 26, 33, 5,  6,  7,  40, 26, 33, 18, 42, 37, 38, 40, 39, 38, 11, 12, 13, 42, 40, 14, 15,
    40, 16, 42, 37, 18, 19, 20, 21, 22, 23, 24, 25, 37, 40, 37, 6,  7,  18, 26, 27, 28, 18, 42, 7,
    21, 19, 19, 27, 15, 22, 29, 30, 31, 30, 27, 45, 38, 39, 41, 38, 39, 40, 17, 12, 11, 42, 10, 7,
    34, 35, 45, 41, 18, 41, 5,  7,  36, 37, 45, 41, 18, 41, 46, 33, 33, 34, 35, 33, 8,  18, 6,
};

u32 cue(int entry) { return kReactionCues[entry]; }

#define HOLD_STATE(name) int name(DirectorNode* n)

// ---- 14: a player on the ball meets the engine's body condition
int p14Watch(DirectorNode* n);
// Word 7 is the countdown that react loaded, four seconds here. The peer rule leaves the cue
// running if another process is playing it too.
HOLD_STATE(p14Hold) {
    u32* w = W(n);
    if (w[7] && --w[7]) return 0;
    stopPlaying(n, 0, true);
    crwdSetState(n, p14Watch);
    return 1;
}
// Result 255 means the situation has passed, so it returns to watching; results other than 1 and 2
// keep it here for another look. If a peer already plays the chosen cue, it also goes back to
// watching.
int p14Classify(DirectorNode* n) {
    u32* w = W(n);
    const u8 a = u8(w[11]);
    int out = 0;
    const int c = gmoBodyClassify(a, &out);
    u32 v;
    if (c == 255) {
        crwdSetState(n, p14Watch);
        return 1;
    } else if (c == 2) v = flag(teamOf(a)) ? 1 : 7;
    else if (c == 1) v = flag(teamOf(a)) ? u32(rndInt(4)) : u32(4 + rndInt(3));
    else return 0;
    if (!react(n, 0, v, u32(4 * fps()), p14Hold)) crwdSetState(n, p14Watch);
    return 1;
}
int p14Watch(DirectorNode* n) {
    const u8 f = focus();
    if (f == 0 || !gmoBodyCondition(f)) return 0;
    // The player is kept in word 11 because the focus may move on while p14Classify waits. The
    // state is set before the direct call, since that call may set a different one, and calling
    // directly lets the crowd react in the same frame.
    W(n)[11] = actor(f)->id;
    crwdSetState(n, p14Classify);
    return p14Classify(n);
}

// ---- 15: a recent shot by the focus player's side, or a kick of kind 4
HOLD_STATE(p15Hold);
// Walks the events from entry 0, skipping those without a player, and stops at the first by the
// other side or the first in phase 2. Such a phase-2 event counts as recent for two seconds' worth
// of steps, under 60 at a rate of 30.
int p15Detect(DirectorNode* n) {
    const u8 f = focus();
    if (f == 0) return 0;
    bool recent = false;
    for (const GmoPresentationEvent& e : pres()->events) {
        if (e.body == 0) continue;
        if (slotOf(e.body) != slotOf(f)) break;
        if (e.phase == 2) {
            recent = stepsSince(e.step) < u32(2 * fps());
            break;
        }
    }
    const bool fav = flag(teamOf(f));
    u32 v;
    const GmoPresentationEvent& e = ev();
    if (recent) v = fav ? u32(rndInt(2)) : 2;
    else if (pres()->phase == 7 && e.kindA == 1 && e.mode == 1 && e.kindC == 4 && stepsSince(e.step) < u32(fps()))
        v = fav ? 4 : 3;
    else return 0;
    // Variant 2 holds for five seconds, the others for three. If react refuses, the state is
    // unchanged and detection repeats next frame.
    return react(n, 8, v, u32(fps() * (v == 2 ? 5 : 3)), p15Hold);
}
HOLD_STATE(p15Hold) {
    u32* w = W(n);
    if (w[7] && --w[7]) return 0;
    stopPlaying(n, 8, true);
    crwdSetState(n, p15Detect);
    return 1;
}

// ---- 16: a phase-1 event of kind 7 or 8
HOLD_STATE(p16Hold);
int p16Detect(DirectorNode* n) {
    const GmoPresentationEvent& e = ev();
    if (focus() == 0 || pres()->phase != 1 || (e.kindB != 7 && e.kindB != 8) || stepsSince(e.step) >= 2) return 0;
    return react(n, 13, 0, 0, p16Hold);
}
// react was given a hold of 0, so the match state alone ends this one: the phase leaves 1 or
// restartWord becomes 0x7fff.
HOLD_STATE(p16Hold) {
    if (pres()->phase == 1 && run()->restartWord != 0x7fff) return 0;
    stopPlaying(n, 13, false);
    crwdSetState(n, p16Detect);
    return 1;
}

// ---- 17: an attack deep in the half
HOLD_STATE(p17Hold);
int p17Detect(DirectorNode* n) {
    const u8 f = focus();
    const GmoPresentationEvent& e = ev();
    if (f == 0 || e.step != stepNow() || pres()->phase != 3) return 0;
    if (forward(f) <= 2304.0f) return 0;
    if (!gmoBallPlayView()->sideSlot[slotOf(f) & 1] && gmoBodyCondD(f, ball()->dir, 1536, 0x190000, 1)) return 0;
    u32 v;
    // A wordB below the limit gives variant 1 or 2 by the kind of event. Above it, a ball faster
    // than 0x4000 is needed, and that gives variant 0.
    if (e.wordB < 0x1000000) v = e.active && e.mode == 1 && (e.kindC == 7 || e.kindC == 8) ? 1 : 2;
    else if (ball()->speed > 0x4000) v = 0;
    else return 0;
    return react(n, 14, v, u32(2 * fps()), p17Hold);
}
// Variant 0 ends on match conditions, the others when the ball passes x 13521 or z 8785, or the
// phase leaves 3. In both cases the two seconds must have run out as well.
HOLD_STATE(p17Hold) {
    u32* w = W(n);
    if (w[7]) w[7]--;
    const u32 v = w[9];
    bool end;
    if (v == 0) end = gmoMatchCondW() != 1 || gmoMatchCondT() == 1;
    else end = std::fabs(ball()->x) > 13521.0f || std::fabs(ball()->z) > 8785.0f || pres()->phase != 3;
    if (!end || w[7]) return 0;
    if (v == 1 || v == 2) stopPlaying(n, 14, false);
    // Variant 0 skips stopPlaying, so word 9 has to be cleared here, or crwdFindPeer would go on
    // reporting its cue as playing.
    w[9] = kCrowdNone;
    crwdSetState(n, p17Detect);
    return 1;
}

// ---- 18: headers, saves and kicks of the focus player
HOLD_STATE(p18Hold);
// Collects a variant from exclusive branches and reacts once at the end; kCrowdNone means no
// branch matched. The e.step comparisons make an event count only in the step it happened, so it
// is not picked up again afterwards.
int p18Detect(DirectorNode* n) {
    const u8 f = focus();
    const GmoPresentationEvent& e = ev();
    if (f == 0 || !e.active) return 0;
    const bool fav = flag(teamOf(f));
    u32 v = kCrowdNone;
    if (pres()->phase == 3 && flow(1) == 10 && flow(2) == 0 && gmoMatchCondL()) {
        const bool low = std::abs(whole(ball()->y)) < 1393 && std::abs(whole(ball()->z)) <= 1963;
        v = low ? (fav ? 5 : 6) : (fav ? 3 : 4);
    } else if (e.mode == 1 || e.mode == 3) {
        if (pres()->phase == 11 && e.step == stepNow() && (e.kindA == 1 || e.kindA == 2 || e.kindA == 6) &&
            e.wordB > 0x90000)
            v = u32(rndInt(3));
        else if (pres()->phase == 7 && e.step == stepNow()) {
            int level = 0;
            if (e.kindA == 1) {
                if ((e.kindB == 1 || e.kindB == 2) && e.wordA < 16385) level = 2;
                else if (e.kindB == 1 || e.kindB == 2 || e.kindB == 3) level = 1;
            }
            // level is raised for kindA 1 alone, so this kindA 2 case cannot compete with the two
            // below it.
            if (e.kindA == 2 && gmoBallPlayView() && ball()->x * factor(f) < -9241.0f) v = fav ? 7 : 8;
            else if (level == 2) v = fav ? 10 : 9;
            else if (level == 1) v = fav ? 6 : 5;
        }
    }
    if (v == kCrowdNone) return 0;
    return react(n, 17, v, u32(2 * fps()), p18Hold);
}
// Variants 3 and 4 last through a replay and are then stopped. The others are left to play out,
// and word 9 is cleared once their time is up.
HOLD_STATE(p18Hold) {
    u32* w = W(n);
    if (w[7]) w[7]--;
    const u32 v = w[9];
    const bool held = v == 3 || v == 4;
    gmoMatchCondT();
    if ((held && replay()) || w[7]) return 0;
    if (held) stopPlaying(n, 17, false);
    w[9] = kCrowdNone;
    crwdSetState(n, p18Detect);
    return 1;
}

// ---- 19: the keeper of an unfavoured side under pressure
HOLD_STATE(p19Hold);
int p19Detect(DirectorNode* n) {
    const u32 g = keeperNearBall(true);
    if (flag(teamOf(g)) || flow(0) != 4 || !gmoMatchCondT()) return 0;
    return react(n, 28, 0, u32(2 * fps()), p19Hold);
}
// The countdown stands still while gmoMatchCondW is nonzero, so the two seconds cover only the
// frames without it.
HOLD_STATE(p19Hold) {
    u32* w = W(n);
    if (w[7] && gmoMatchCondW() == 0) w[7]--;
    if (w[7]) return 0;
    stopPlaying(n, 28, false);
    crwdSetState(n, p19Detect);
    return 1;
}

// ---- 20: a chance for the event's player
HOLD_STATE(p20Hold);
// Waits for the chance to pass before detecting again; otherwise the same chance would start a new
// cue on the next frame. The state is fetched by id because p20Detect is defined further down.
int p20Settle(DirectorNode* n) {
    if (flow(0) == 4 && gmoMatchCondK()) return 0;
    crwdSetState(n, crwdReactionState(20));
    return 1;
}
int p20Detect(DirectorNode* n) {
    if (flow(0) != 4 || !gmoMatchCondK()) return 0;
    const u8 a = gmoCrowdMatchState()->eventActorB;
    const bool f = flag(teamOf(a));
    u32 v;
    // The engine's body condition comes first, then a place beyond 10009 forward and within 5928
    // of the middle line. Other positions draw a random variant, from 4 up for a favoured team and
    // from 7 up otherwise.
    if (gmoBodyCondB(a)) v = f ? 0 : 2;
    else if (forward(a) > 10009.0f && std::abs(whole(posZ(a))) < 5928) v = f ? 1 : 3;
    else v = f ? u32(4 + rndInt(3)) : u32(7 + rndInt(2));
    return react(n, 29, v, 0, p20Hold);
}
HOLD_STATE(p20Hold) {
    // A replay keeps the cue going even when the chance itself has ended.
    if (replay() || (flow(0) == 4 && gmoMatchCondK() && gmoCrowdMatchState()->matchStateFlag != 1)) return 0;
    stopPlaying(n, 29, false);
    crwdSetState(n, p20Settle);
    return 1;
}

// ---- 21: silent
int p21Detect(DirectorNode* n) {
    W(n)[9] = kCrowdNone;
    return 0;
}

// ---- 22: the far keeper, on a condition of the engine
HOLD_STATE(p22Hold);
int p22Detect(DirectorNode* n) {
    if (flow(0) != 4 || gmoMatchCondM() != 1) return 0;
    const u32 g = keeperNearBall(false);
    return react(n, 42, flag(teamOf(g)) ? 0 : 1, 0, p22Hold);
}
// The reaction begins on gmoMatchCondM but ends on gmoMatchCondU, so the end of the first
// condition does not cut it off.
HOLD_STATE(p22Hold) {
    if (gmoMatchCondU() != 0) return 0;
    stopPlaying(n, 42, false);
    crwdSetState(n, p22Detect);
    return 1;
}

// ---- 23: the followed player
HOLD_STATE(p23Hold);
int p23Detect(DirectorNode* n) {
    if (!gmoMatchCondI()) return 0;
    return react(n, 44, flag(teamOf(gmoCrowdMatchState()->followedActor)) ? 0 : 1, 0, p23Hold);
}
// Variant 0 also ends when matchStateFlag becomes 1; variant 1 waits for gmoMatchCondH to fall to
// zero.
HOLD_STATE(p23Hold) {
    if (!((W(n)[9] == 0 && gmoCrowdMatchState()->matchStateFlag == 1) || gmoMatchCondH() == 0)) return 0;
    stopPlaying(n, 44, false);
    crwdSetState(n, p23Detect);
    return 1;
}

// ---- 24: the ball's last toucher
HOLD_STATE(p24Hold);
int p24Detect(DirectorNode* n) {
    if (!gmoMatchCondJ()) return 0;
    const u32 v = flag(teamOf(run()->touchActor)) ? 1 : 0;
    if (!react(n, 46, v, 0, p24Hold)) return 0;
    // Variant 1 sounds two cues: react has started entry 47, and this adds entry 46. Word 10
    // records the first alone, so peers do not see the second.
    if (v == 1) mnSePlay(int(cue(46)));
    return 1;
}
HOLD_STATE(p24Hold) {
    if (gmoMatchCondJ()) return 0;
    // Must come before stopPlaying, which resets word 9 and with it the sign that the second cue
    // is on.
    if (W(n)[9] == 1) mnSeStop(int(cue(46)));
    stopPlaying(n, 46, false);
    crwdSetState(n, p24Detect);
    return 1;
}

// ---- 25: stoppages by kind
HOLD_STATE(p25Hold);
int p25Detect(DirectorNode* n) {
    if (!gmoMatchCondE()) return 0;
    const bool f = flag(teamOf(gmoEventBody()));
    u32 v;
    // Each group of stoppage kinds has one variant for a favoured team and one for the other: 3 or
    // 0 here, 4 or 1 below. Other kinds are ignored.
    if (gmoStoppageIs(13) || gmoStoppageIs(16)) v = f ? 3 : 0;
    else if (gmoStoppageIs(15) || gmoStoppageIs(18) || gmoStoppageIs(14) || gmoStoppageIs(17)) v = f ? 4 : 1;
    else return 0;
    if (!react(n, 48, v, 0, p25Hold)) return 0;
    if (v == 1) mnSePlay(int(cue(48)));
    return 1;
}
HOLD_STATE(p25Hold) {
    // Lasts through replays and through flow 12 at level 1, even when gmoMatchCondE has already
    // cleared.
    if (!(gmoMatchCondE() == 0 && !replay() && flow(1) != 12)) return 0;
    if (W(n)[9] == 1) mnSeStop(int(cue(48)));
    stopPlaying(n, 48, false);
    crwdSetState(n, p25Detect);
    return 1;
}

// ---- 4: the goal celebration's first phases
HOLD_STATE(p4Hold);
int p4Detect(DirectorNode* n) {
    const int ph = gmoEventPhase();
    if (flow(1) != 12 || (ph != 0 && ph != 1)) return 0;
    const u8 a = gmoEventBody();
    // workByteB picks the upper pair and an unfavoured team the odd member. With workByteB set and
    // a favoured team the variant is 2, entry 56, cue 31.
    const u32 v = (run()->workByteB ? 2 : 0) + (flag(teamOf(a)) ? 0 : 1);
    return react(n, 54, v, 0, p4Hold);
}
HOLD_STATE(p4Hold) {
    if (!gmoMatchCondX() && !gmoMatchCondV()) return 0;
    stopPlaying(n, 54, false);
    crwdSetState(n, p4Detect);
    return 1;
}

// ---- 26: the visitors' strong runner
HOLD_STATE(p26Hold);
int p26Detect(DirectorNode* n) {
    const u8 f = focus();
    if (f == 0 || flow(1) != 1 || run()->periodStepsLeft != 0 || teamOf(f) != 1) return 0;
    if (!(gmoTeamMetric(1) < gmoTeamMetric(0)) || gmoBodyMetric(f) <= 2359296) return 0;
    return react(n, 58, 0, 0, p26Hold);
}
// A moment without a focus player does not end the reaction. It ends when a player of team 0 gets
// the focus or the flow leaves 1.
HOLD_STATE(p26Hold) {
    const u8 f = focus();
    if (flow(1) == 1 && !(f != 0 && teamOf(f) == 0)) return 0;
    stopPlaying(n, 58, false);
    crwdSetState(n, p26Detect);
    return 1;
}

// ---- 27: an event in the penalty area
u32 p27Classify(bool holdMode) {
    const u8 f = focus();
    const GmoPresentationEvent& e = ev();
    if (f == 0 || !e.active || flow(1) != 1) return kCrowdNone;
    const u32 s = slotOf(f);
    // While holding, the event point may be shifted by 1024 along the side's factor and still
    // count, so the cue does not flicker at the zone's edge. The hold compares the result with
    // kCrowdNone alone, so this 0 means "still on", not a variant.
    if (holdMode && gmoPointInZone(s, e.x + factor(f) * 1024.0f, e.z)) return 0;
    bool t = gmoPlayerFlag(s) != 0;
    if (gmoPointInZone(s, e.x, e.z) && std::fabs(e.z) >= 5160.0f) t = true;
    if (!t) return kCrowdNone;
    return flag(teamOf(f)) ? 0 : 3;
}
HOLD_STATE(p27Hold);
// Variant 0 adds one of entries 60 and 61 over its main cue, unless another process plays that
// one. The addition is not recorded in the work area.
int p27Detect(DirectorNode* n) {
    const u32 v = p27Classify(false);
    if (v == kCrowdNone || !react(n, 59, v, 0, p27Hold)) return 0;
    if (v == 0) {
        const u32 extra = cue(60 + rndInt(2));
        if (!crwdFindPeer(n, extra)) mnSePlay(int(extra));
    }
    return 1;
}
HOLD_STATE(p27Hold) {
    if (p27Classify(true) != kCrowdNone) return 0;
    if (W(n)[9] == 0) stopPlaying(n, 59, false);
    // Variant 3 does not go through stopPlaying, so its word 9 is released here.
    W(n)[9] = kCrowdNone;
    crwdSetState(n, p27Detect);
    return 1;
}

// ---- 28: the marked player in a good position
HOLD_STATE(p28Hold);
int p28Detect(DirectorNode* n) {
    const u8 f = focus();
    if (f == 0 || flow(1) != 1 || run()->markedActor == 0 || !gmoBodyCondE(f)) return 0;
    // Cue 45 is what p27Detect plays as variant 0, so the two do not overlap. Passing null
    // searches all processes.
    if (crwdFindPeer(nullptr, 45)) return 0;
    const u32 v = flag(teamOf(f)) ? 0 : 2;
    if (!react(n, 63, v, u32(2 * fps()), p28Hold)) return 0;
    if (v == 0) mnSePlay(int(cue(64)));
    return 1;
}
// Leaving flow 1 or a set workByteC ends it at once. Otherwise both the two seconds must be over
// and the player must have lost the position.
HOLD_STATE(p28Hold) {
    u32* w = W(n);
    if (w[7]) w[7]--;
    const u8 f = focus();
    const bool atOnce = flow(1) != 1 || run()->workByteC;
    const bool off = f == 0 || !gmoBallPlayView()->sideSlot[slotOf(f) & 1] || gmoBodyCondC(f) == 0;
    if (!atOnce && !(w[7] == 0 && off)) return 0;
    if (w[9] == 0) mnSeStop(int(cue(64)));
    stopPlaying(n, 63, false);
    crwdSetState(n, p28Detect);
    return 1;
}

// ---- 29: the flow-5 sequence (shoot-out turns)
int p29Watch(DirectorNode* n);
u32 p29Turn() {
    const GmoCrowdMatchState* m = gmoCrowdMatchState();
    if (flow(0) != 4 || flow(1) != 5 || m->turnState == 255) return kCrowdNone;
    const bool a = flag(m->turnSide & 1);
    const s16 g0 = gmoResultGoalsB(0), g1 = gmoResultGoalsB(1);
    // flag is asked about the index with the lower goal count: 5 against 4 asks flag(1) and gives
    // 7 if it is set, 6 if not. A decided result comes before the turn itself, so those variants
    // win over 0 to 5.
    if (gmoCompareScores(g0, g1)) return flag(g1 < g0 ? 1 : 0) ? 7 : 6;
    if (m->turnState == 1) return a ? 0 : 1;
    if (focus() == m->turnActor) return a ? 4 : 5;
    return a ? 2 : 3;
}
// Variants 6 and 7 outlast the turn and stay until the flow leaves 5; the others end when
// turnState returns to 255.
int p29Wait(DirectorNode* n) {
    const u32 v = W(n)[9];
    if (gmoCrowdMatchState()->turnState != 255) return 0;
    if ((v == 6 || v == 7) && flow(1) == 5) return 0;
    stopPlaying(n, 66, false);
    crwdSetState(n, p29Watch);
    return 1;
}
int p29Run(DirectorNode* n) {
    u32* w = W(n);
    if (w[7] == 0 || --w[7] == 0) {
        w[7] = u32(2 * fps());
        if (w[9] == 8) mnSePlay(int(cue(75)));
    }
    const u32 v = p29Turn();
    if (v == kCrowdNone) {
        crwdSetState(n, p29Watch);
        return 1;
    }
    // The waiting cue is stopped before word 9 takes the new variant, because stopPlaying works
    // out the cue to stop from that word.
    stopPlaying(n, 66, false);
    const u32 c = cue(66 + int(v));
    mnSePlay(int(c));
    w[9] = v;
    w[10] = c;
    crwdSetState(n, p29Wait);
    return 1;
}
// Starts the waiting cue, entry 74 for a favoured team and 76 otherwise. This process calls
// mnSePlay itself, so a peer playing the same cue does not hold it back.
int p29Watch(DirectorNode* n) {
    if (flow(0) != 4 || flow(1) != 5 || (flow(2) != 9 && flow(2) != 10)) return 0;
    const u32 v = flag(teamOf(run()->markedActor2)) ? 8 : 10;
    const u32 c = cue(66 + int(v));
    mnSePlay(int(c));
    W(n)[9] = v;
    W(n)[10] = c;
    W(n)[7] = u32(2 * fps());
    crwdSetState(n, p29Run);
    return 1;
}

// ---- 31: event pairs
int p31Detect(DirectorNode* n);
int p31Hold(DirectorNode* n) {
    if (gmoMatchCondS()) return 0;
    const u32 code = W(n)[11] & 0xff;
    if (code <= 1) {
        mnSeStop(int(cue(91 + 2 * int(code))));
        mnSeStop(int(cue(92 + 2 * int(code))));
    }
    W(n)[9] = kCrowdNone;
    crwdSetState(n, p31Detect);
    return 1;
}
// Codes 0 and 1 start a pair of cues, entries 91 and 92 or 93 and 94. Other codes stay silent but
// still go to the hold, so one event is not looked at again until gmoMatchCondS clears. The code
// is kept in word 11 so that the hold stops the pair it started.
int p31Detect(DirectorNode* n) {
    if (!gmoMatchCondS()) return 0;
    const u32 code = gmoEventFlag() == 1 ? 0 : u32(gmoEventSideCode()) & 0xff;
    W(n)[11] = code;
    if (!(code & 0x80) && code <= 1) {
        mnSePlay(int(cue(91 + 2 * int(code))));
        mnSePlay(int(cue(92 + 2 * int(code))));
        W(n)[9] = code;
        W(n)[10] = cue(91 + 2 * int(code));
    }
    crwdSetState(n, p31Hold);
    return 1;
}

// ---- 41: the ball in a penalty area
u32 p41Classify() {
    const BallState* b = ball();
    if (flow(1) != 1 || focus() == 0) return kCrowdNone;
    const u32 half = b->x < 0 ? 1 : 0;
    if (!gmoPointInZone(half, b->x, b->z)) return kCrowdNone;
    // The period's low bit swaps which team belongs to a half. With the ball at negative x, half
    // is 1: period 1 asks flag(0), period 2 asks flag(1).
    return flag((half ^ (run()->period & 1)) & 1) ? 0 : 1;
}
int p41Detect(DirectorNode* n);
// Repeats the cue at whole seconds left. At 30 frames the count starts at 90, so it sounds at 60
// and 30 and the process returns to detection at 0.
int p41Tail(DirectorNode* n) {
    u32* w = W(n);
    if (mchGetPauseState()) return 0;
    if (w[7]) w[7]--;
    if (w[7] == 0) {
        w[9] = kCrowdNone;
        crwdSetState(n, p41Detect);
        return 1;
    }
    if (w[7] % u32(fps()) == 0) mnSePlay(int(w[10]));
    return 0;
}
// Repeats the cue every two seconds while the classification stays the same. A change to the other
// variant also goes back to p41Detect, which then starts the new cue. A pause freezes the count.
int p41Hold(DirectorNode* n) {
    u32* w = W(n);
    if (mchGetPauseState()) return 0;
    if (w[7] && --w[7] == 0) {
        mnSePlay(int(w[10]));
        w[7] = u32(2 * fps());
    }
    const GmoBallPlayView* r = gmoBallPlayView();
    if (r->recMode == 1 && r->recStateA == 7 && ev().step == stepNow()) {
        w[7] = u32(3 * fps());
        crwdSetState(n, p41Tail);
        return 1;
    }
    if (p41Classify() != w[9]) {
        w[9] = kCrowdNone;
        crwdSetState(n, p41Detect);
        return 1;
    }
    return 0;
}
int p41Detect(DirectorNode* n) {
    if (mchGetPauseState()) return 0;
    const u32 v = p41Classify();
    if (v == kCrowdNone) return 0;
    const u32 c = cue(85 + int(v));
    mnSePlay(int(c));
    W(n)[9] = v;
    W(n)[10] = c;
    W(n)[7] = u32(2 * fps());
    crwdSetState(n, p41Hold);
    return 1;
}

// ---- 42: play-state reactions
u32 p42Distance(u32 a) {
    const f32 goalX = slotOf(a) ? -13465.0f : 13465.0f;
    // The division drops the fraction, so the bands are whole units of 256. For a favoured team a
    // distance of 10239 gives 39 and variant 4, 10240 gives 40 and variant 0, and 12800 gives 50
    // and no reaction.
    const u32 d = u32(std::sqrt(f32(gmoDistSqToPoint(ball(), s32(goalX), 0)))) / 256;
    if (flag(teamOf(a))) return d <= 39 ? 4 : d <= 49 ? 0 : kCrowdNone;
    return d <= 39 ? 1 : 2;
}
int p42Detect(DirectorNode* n);
int p42Hold(DirectorNode* n) {
    u32* w = W(n);
    const u8 state = u8(w[11]);
    const u32 v = w[9];
    if (w[7]) w[7]--;
    // Variants 0 and 5 repeat entry 77 every two seconds, which for variant 5 is not the cue it
    // began with. Variant 4 repeats its own entry 81 every three.
    if (w[7] == 0) {
        if (v == 0 || v == 5) {
            mnSePlay(int(cue(77)));
            w[7] = u32(2 * fps());
        } else if (v == 4) {
            w[7] = u32(3 * fps());
            mnSePlay(int(cue(81)));
        }
    }
    // Uses the play state saved in word 11 at the start, so the end is judged by the condition
    // that belongs to it even if the live play state has moved on.
    const bool holds = state == 5 ? gmoMatchCondN() != 0 : state == 4 ? gmoCrowdMatchState()->matchStateFlag != 0 : false;
    if (holds) return 0;
    mnSeStop(int(cue(77 + int(v))));
    if (flag(teamOf(run()->markedActor2))) mnSePlay(int(cue(80)));
    w[9] = kCrowdNone;
    crwdSetState(n, p42Detect);
    return 1;
}
// Play state 4 takes its variant from the distance to the goal, play state 5 from the favoured
// flag alone. Word 11 keeps the play state for p42Hold.
int p42Detect(DirectorNode* n) {
    const u8 ps = run()->playStateByte;
    const u8 a = run()->markedActor2;
    u32 v;
    if (ps == 4) {
        if (!gmoMatchCondV() || !gmoCrowdMatchState()->matchStateFlag) return 0;
        v = p42Distance(a);
        if (v == kCrowdNone) return 0;
    } else if (ps == 5) {
        if (!gmoMatchCondN()) return 0;
        v = flag(teamOf(a)) ? 5 : 7;
    } else return 0;
    const u32 c = cue(77 + int(v));
    mnSePlay(int(c));
    W(n)[9] = v;
    W(n)[10] = c;
    W(n)[11] = ps;
    W(n)[7] = u32(2 * fps());
    crwdSetState(n, p42Hold);
    return 1;
}

}  // namespace

namespace crowd {

// Looks for a peer first; if one has the cue, nothing plays and the caller's state stays as it
// was. Otherwise it records the variant, cue and hold time together and switches to holdState. A
// hold of 0 suits states that end on a condition instead of a countdown.
bool react(DirectorNode* n, int base, u32 v, u32 hold, int (*holdState)(DirectorNode*)) {
    u32* w = W(n);
    const u32 c = cue(base + int(v));
    if (crwdFindPeer(n, c)) {
        w[9] = kCrowdNone;
        return false;
    }
    mnSePlay(int(c));
    w[9] = v;
    w[10] = c;
    w[7] = hold;
    crwdSetState(n, holdState);
    return true;
}

// Finds the cue again from base and word 9, so base must be the one given to react. Does nothing
// when the process is already silent, so a second call is harmless. Word 9 is kCrowdNone on
// return.
void stopPlaying(DirectorNode* n, int base, bool peerRule) {
    u32* w = W(n);
    if (w[9] == kCrowdNone) return;
    const u32 c = cue(base + int(w[9]));
    w[9] = kCrowdNone;
    if (!peerRule || !crwdFindPeer(n, c)) mnSeStop(int(c));
}

}  // namespace crowd

u8 crwdReactionCue(int entry) { return entry >= 0 && entry < 95 ? kReactionCues[entry] : 0; }

// Gives the state a reaction process begins its work in, or null for ids that are not reactions.
CrowdState crwdReactionState(int id) {
    switch (id) {
    case 4: return p4Detect;
    case 14: return p14Watch;
    case 15: return p15Detect;
    case 16: return p16Detect;
    case 17: return p17Detect;
    case 18: return p18Detect;
    case 19: return p19Detect;
    case 20: return p20Detect;
    case 21: return p21Detect;
    case 22: return p22Detect;
    case 23: return p23Detect;
    case 24: return p24Detect;
    case 25: return p25Detect;
    case 26: return p26Detect;
    case 27: return p27Detect;
    case 28: return p28Detect;
    case 29: return p29Watch;
    case 31: return p31Detect;
    case 41: return p41Detect;
    case 42: return p42Detect;
    default: return nullptr;
    }
}
