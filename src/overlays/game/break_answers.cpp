// The engine's change answers come from the changes it made at this
// stoppage (at half time, or for a player who cannot go on): a change is
// under way from the moment it is made until the restart kick (a change
// between periods into the new period's first seconds), and its player comes
// on at once. With two sides changing, side 0's change is the one the event
// bytes describe. The break conditions tell a foul's stoppage and a set piece
// being set. Without the engine the answers are the record's.
#include "overlays/game/break_answers.h"

#include "football/match_team_data.h"
#include "match/match_players.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_fouls.h"

namespace {

GmoBreakAnswers gA{};

using Changes = decltype(GmoEngine::change);

// The engine's changes while they are told: the record with open 0 once
// they are over, null while the engine is not resident.
const Changes* changes(const char* entry) {
    static const Changes kNone{};
    const GmoEngine* e = gmoEngine(entry);
    if (!e) return nullptr;
    return gmoChangesOpen(e) ? &e->change : &kNone;
}

// The side whose change is told: the first with one.
int toldSide(const Changes& c) {
    if (!c.open) return -1;
    return c.count[0] ? 0 : c.count[1] ? 1 : -1;
}

}  // namespace

GmoBreakAnswers* gmoBreakAnswers() { return &gA; }

int gmoChangeCondA() {
    const auto* c = changes("gmoChangeCondA");
    return c ? c->open : gA.changeCondA;
}

int gmoChangeCondB() {
    const auto* c = changes("gmoChangeCondB");
    return c ? c->open : gA.changeCondB;
}

int gmoSideTestA(u32 side) {
    const auto* c = changes("gmoSideTestA");
    return c && c->open && c->count[side & 1] ? 1 : 0;
}

u8 gmoSideCodeA(u32 side) {
    const auto* c = changes("gmoSideCodeA");
    return c ? c->count[side & 1] : gA.sideCodeA[side & 1];
}

s8 gmoSideCodeB(u32 side) {
    const auto* c = changes("gmoSideCodeB");
    return c ? s8(c->count[side & 1]) : gA.sideCodeB[side & 1];
}

// A: the outgoing player could not go on; B: the change is made between
// periods; C: no other kind of change is made.
s8 gmoChangeFlagA() {
    const auto* c = changes("gmoChangeFlagA");
    if (!c) return gA.changeFlag[0];
    const int s = toldSide(*c);
    return s >= 0 && c->kind[s] == GMO_CHANGE_INJURY ? 1 : 0;
}

s8 gmoChangeFlagB() {
    const auto* c = changes("gmoChangeFlagB");
    if (!c) return gA.changeFlag[1];
    const int s = toldSide(*c);
    return s >= 0 && c->kind[s] == GMO_CHANGE_BREAK ? 1 : 0;
}

s8 gmoChangeFlagC() {
    const auto* c = changes("gmoChangeFlagC");
    return c ? 0 : gA.changeFlag[2];
}

// The slots of the told change: A the outgoing, B the incoming; negative
// sends the asker to the side's substitution entry.
s8 gmoEventByteA() {
    const auto* c = changes("gmoEventByteA");
    const int s = c ? toldSide(*c) : -1;
    return s >= 0 ? s8(c->out[s]) : -1;
}

s8 gmoEventByteB() {
    const auto* c = changes("gmoEventByteB");
    const int s = c ? toldSide(*c) : -1;
    return s >= 0 ? s8(c->in[s]) : -1;
}

// C: the position code of the place the change is made at; D: the incoming
// player's registered position.
u8 gmoEventByteC() {
    const auto* c = changes("gmoEventByteC");
    const int s = c ? toldSide(*c) : -1;
    const SideTacticsRecord* st = s >= 0 ? mtdSideTactics(s) : nullptr;
    return st && c->place[s] < 11 ? st->curCodes[c->place[s]] : 0;
}

u8 gmoEventByteD() {
    const auto* c = changes("gmoEventByteD");
    const int s = c ? toldSide(*c) : -1;
    const MatchPlayer* p = s >= 0 ? mchPlayer(u32(s), c->in[s]) : nullptr;
    return p ? u8(p->baseAbilities.bytes[1] >> 4) : 0;
}

// A: play is stopped for a foul.
int gmoBreakCondA() {
    if (!gmoEngine("gmoBreakCondA")) return gA.breakCondA;
    return gmoFoulStop()->active;
}

// B: a set piece is being set: a free kick or a corner.
int gmoBreakCondB() {
    const GmoEngine* e = gmoEngine("gmoBreakCondB");
    if (!e) return gA.breakCondB;
    return gmoFlowGet(0) == 3 && (e->restartKind == GMO_RESTART_FREE_KICK || e->restartKind == GMO_RESTART_CORNER)
               ? 1
               : 0;
}

// The restart being set, whoever takes it: 0 kick-off, 1 throw-in, 2 goal
// kick, 3 corner, 4 free kick, 5 penalty; -1 while play runs.
int gmoSetPieceCode(u32) {
    const GmoEngine* e = gmoEngine("gmoSetPieceCode");
    if (!e) return gA.setPieceCode;
    if (gmoFlowGet(0) != 3) return -1;
    const GmoFoulStop* f = gmoFoulStop();
    if (e->restartKind == GMO_RESTART_FREE_KICK && f->active && f->penalty) return 5;
    return e->restartKind;
}
