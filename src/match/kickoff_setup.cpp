/*
 * Brings the actors, the referee and the ball into their state for a kick-off. mchResetForKickoff
 * numbers the actors, then mchSetupActors ties each of the 22 players to a squad slot and works
 * out paces and skills from his abilities, condition and tiredness, and after that the ball and
 * touch records are cleared. Character records and motion controllers are switched on or off along
 * the way to match who may be on the pitch. Beside this path stand the model kinds, a stepwise
 * loader for an extra motion, and a memory block made on first use.
 */
#include "match/kickoff_setup.h"

#include "football/match_conditions.h"
#include "football/match_team_data.h"
#include "console/memory.h"
#include "match/ball_step.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/game.h"
#include "players/body_shape.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/match_characters.h"
#include "players/match_rate.h"
#include "players/motion.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

u32 p(const MatchPlayer* m, u32 k, u32 floor) { return mchPercentAbove(mchAbility(m->abilities, k), floor); }

// Tiredness grows from nothing at half stamina to the full count at none. A
// stamina too small to divide into frames counts as fresh.
void fatigue(MatchActor& a, const MatchPlayer* m) {
    const u32 t20 = u32(evsFramesFor60Hz(20)), t30 = u32(evsFramesFor60Hz(30));
    if (m->stamina == 0) {
        a.tiredness = u8(t20);
        a.tiredness2 = u8(t30);
    } else {
        // Half stamina is split into as many steps as there are frames. With staminaFull 10000 and
        // t20 = 20 a step is 250, so a stamina of 2500 gives tiredness 10.
        const u32 h = u32(m->staminaFull) / 2, s = u32(m->stamina);
        const u32 q20 = t20 ? h / t20 : 0, q30 = t30 ? h / t30 : 0;
        if (s < h && q20 && q30) {
            a.tiredness = u8((h - s) / q20);
            a.tiredness2 = u8((h - s) / q30);
        } else {
            a.tiredness = a.tiredness2 = 0;
        }
    }
    // Tiredness 10 and an ability share of 30 give 7542 - 160 + 360 = 7742.
    a.paceB = 7542 - 16 * s32(a.tiredness) + 12 * s32(p(m, 6, 40));
}

bool onPitchRule() {
    const u8 flag = cndGetMatchFlag();
    return (flag == 0 || flag == 4 || flag == 6) && gwbGameMode() != GAME_MODE_USER_MUSIC;
}

void park(MatchActor& a) {
    a.pos[0] = kParkX;
    a.pos[2] = kParkZ;
}

// Exact comparison works because park() stores these same constants.
bool parked(const MatchActor& a) { return a.pos[0] == kParkX && a.pos[2] == kParkZ; }

u8 gExtraState = 0;   // 0 idle, 1 loading, 2 loaded
u8* gEngineBlock = nullptr;

void hideReferee() {
    mchActor(0)->controller->active = 0;
    chrSetShown(chrMatchCharacter(0), 0);
}

void setKind(u32 actor, u8 kind) {
    CharacterRecord* c = chrMatchCharacter(actor);
    if (!c) return;
    chrSetKind(c, kind);
    // An active actor's character leaves model state 0 here; an inactive one keeps the state it
    // had.
    if (mchActor(actor)->controller->active && c->modelState == 0) c->modelState = 1;
}

}  // namespace

void mchUpdateActorFatigue() {
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = *mchActor(id);
        if (const MatchPlayer* m = mchPlayer(a.team, a.slot)) fatigue(a, m);
    }
}

void mchClearActorFatigue() {
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = *mchActor(id);
        a.tiredness = 0;
        a.tiredness2 = 129;
    }
}

void mchSetupActors() {
    MatchRunState* r = mchRun();
    mchUpdateActorFatigue();
    hideReferee();
    const bool pitchRule = onPitchRule(), emptyRule = gmoCheckEmptySlots() != 0;
    for (u32 k = 0; k < 22; ++k) {
        MatchActor& a = *mchActor(k + 1);
        MotionController* c = a.controller.get();
        motEndBlend(c);
        if (CharacterRecord* ch = chrMatchCharacter(k + 1)) ch->refresh = 1;
        // Actors 1-11 play for team 0 until the ends are swapped, then for team 1. From here on
        // a.team is the squad and a.side the half of the actor list, and the two can differ.
        const u8 s = u8((r->endsSwapped ^ (k / 11)) & 1);
        const SideTeamRecord* tr = mtdSideTeam(s);
        const SideTacticsRecord* st = mtdSideTactics(s);
        const u8 entry = tr->order[k % 11];
        // An order entry beyond the squad, from a stored or imported record,
        // binds nobody.
        const MatchPlayer* m = entry < kSquadSlots ? mchPlayer(s, entry) : nullptr;
        a.slot = entry;
        a.team = s;
        a.playerId = s16(m ? m->playerId : 0);
        // A formation index outside 0 to 2 falls back to the first formation.
        a.posCode = st->formations[st->curFormation < 3 ? st->curFormation : 0][kFbCodes + k % 11];
        a.side = u8(k / 11);
        // Side 1 faces the other way: 32768 is half of the 16-bit range.
        a.sideAngle = u16(a.side * 32768);
        a.sideFactor = a.side == 0 ? 1 : -1;
        // Without a player the paces and skills keep their earlier values.
        if (m) {
            a.paceA = 5650 - 12 * s32(a.tiredness) + 8 * s32(p(m, 11, 40));
            const u32 q = p(m, 17, 30);
            u16 pace = u16(24576 + 80 * q);
            // Top values gain extra pace above 95: q = 97 gives 24576 + 7760 = 32336, plus 2 * 768
            // = 33872.
            if (q >= 96) pace = u16(pace + 768 * (q - 95));
            a.paceMax = pace;
            a.turnValue = u16(16384 + 3 * (99 - s32(p(m, 3, 20))));
            a.skillB = u8(p(m, 4, 50));
            a.skillA = u8(p(m, 2, 20));
            // Condition 2 is neutral and each step is worth 5. Condition 4 with a share of 95
            // makes 105, which is held to 100.
            const s32 form = 5 * (s32(m->condition) - 2) + s32(p(m, 3, 20));
            a.formValue = u8(form < 0 ? 0 : form > 100 ? 100 : form);
        }
        chrUpdateBodyShape(chrMatchCharacter(k + 1));
        if (pitchRule) {
            // A player waiting for treatment is out of play but keeps his actor active, so he is
            // not parked.
            const bool on = m && (m->inPlay != 0 || m->injuryEvent.treatWait != 0);
            c->active = on ? 1 : 0;
            if (!on) park(a);
            chrSetShown(chrMatchCharacter(k + 1), c->active);
        }
        if (emptyRule) {
            if (!m || m->isEmpty) {
                c->active = 0;
                chrSetShown(chrMatchCharacter(k + 1), 0);
            }
            // Runs after the pitch rule, which may have parked the actor, and after empty slots
            // were switched off; it concerns those still active at the parking place.
            if (c->active && parked(a)) {
                a.actionState = 255;
                a.actionCounter = 0;
            }
        }
    }
}

void mchResetForKickoff() {
    MatchRunState* r = mchRun();
    for (s32 n = 0; n <= 32; ++n) r->frameTable60[n] = u8(evsFramesFor60Hz(n));
    mchSetPoseOverride(0);
    const MatchActor* holder = mchActor(r->ballHolder);
    const u8 holderTeam = holder->team & 1;
    // The ball holder's team gets 0 and the other team 1.
    r->possession[holderTeam] = 0;
    r->possession[holderTeam ^ 1] = 1;
    MatchActor& ref = *mchActor(0);
    hideReferee();
    ref.actionState = 224;
    ref.actionCounter = 0;
    // Ids are set before mchSetupActors, so the set-up already runs on numbered actors.
    for (u32 id = 0; id < u32(kActorCount); ++id) mchActor(id)->id = u8(id);
    mchSetupActors();
    BallState* b = balGet();
    b->touchKind = 0;
    std::memset(b->touches.kinds, 0, sizeof b->touches.kinds);
    b->contactPart = 255;
    mchClearTouchHistory();
    // Applies at the first period alone, to a team whose two result counts add up to zero.
    if (r->period == 0)
        for (u32 t = 0; t < 2; ++t) {
            const s16* n = gmoTeamResultCounts(t);
            if (n && n[0] + n[1] == 0) {
                r->teamResult[t][0] = 0;
                r->teamResult[t][1] = 2;
            }
        }
    if (GmoRecords* g = gmoRecords()) std::memset(g->setup, 0, 8);
    r->markerX = 32767;
    mchSetLandingX(32767);
    b->active = 1;
}

void mchSetActorPosCode(u32 actor, u8 code) { mchActor(actor)->posCode = code; }

void mchInitActorModelKinds() {
    // The referee gets kind 2, the first actor of each side kind 0 and the other players kind 1.
    for (u32 id = 0; id < u32(kActorCount); ++id) setKind(id, id == 0 ? 2 : id == 1 || id == 12 ? 0 : 1);
    chrRelease(chrMatchCharacter(0));
}

void mchInitActorModelKindsRelease() {
    mchInitActorModelKinds();
    chrRelease(chrMatchCharacter(0));
}

void mchSetActorModelKind(u32 actor, u8 kind) { setKind(actor, kind); }

void mchActorMotionInit(u32 actor) {
    const CharacterRecord* c = chrMatchCharacter(actor);
    if (c && c->modelState == 2) motInit(mchActor(actor)->controller.get());
}

int mchLoadExtraMotionStep() {
    // Meant to be called repeatedly until it returns 1. An index of 210 or more has nothing to
    // load and finishes at once.
    const u8 b = mchRun()->extraMotionIndex;
    if (b >= 210) return 1;
    if (gExtraState == 2) {
        gExtraState = 0;
        return 1;
    }
    // If the wanted file is already in slot 4 no load is started and the state stays 0; the check
    // below then moves it on to 2. The call after that returns 1 and sets the state back to idle.
    if (gExtraState == 0) {
        const u32 key = motExtraFileKey(b);
        if (key != chrGetLoadedFileId(4)) {
            gmoLoadExtraMotion(key);
            gExtraState = 1;
        }
    }
    if (chrIsResourceLoaded(4)) gExtraState = 2;
    return 0;
}

u8* mchEngineBlock() {
    // Allocated once and then shared, so callers get the same block each time and must not free
    // it.
    if (!gEngineBlock) gEngineBlock = static_cast<u8*>(mem::staticAlloc(908));
    return gEngineBlock;
}

void mchClearEngineBlock() { std::memset(mchEngineBlock(), 0, 908); }

void mchSetActorFormationFlags(int side, const u8* present) {
    // Here side is the half of the actor list, so 1 means actors 12 to 22 whichever team they play
    // for. The present array must hold 11 entries.
    if ((side != 0 && side != 1) || !present) return;
    for (u32 k = 0; k < 11; ++k) {
        MatchActor& a = *mchActor(1 + u32(side) * 11 + k);
        a.formationFlag = present[k];
        a.formationFlagPrev = 0;
    }
}

int mchGetPlayerCondition(u32 team, u32 slot) {
    const MatchPlayer* m = mchPlayer(team, slot);
    return m ? m->condition : 0;
}

const AbilitySnapshot* mchGetPlayerBaseAbilities(u32 team, u32 slot) {
    const MatchPlayer* m = mchPlayer(team, slot);
    return m ? &m->baseAbilities : nullptr;
}
