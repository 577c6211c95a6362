// The engine's change answers come from the changes it made at this
// stoppage (at half time, or for a player who cannot go on): a change is
// under way from the moment it is made until the restart kick, and its
// player comes on at once. With two sides changing, side 0's change is the
// one the event bytes describe. Without the engine the answers are the
// record's; the break conditions and the player-event tests stay neutral.
#include "overlays/game/break_answers.h"

#include "football/match_team_data.h"
#include "match/match_players.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"

namespace {

GmoBreakAnswers gA{};

// The engine's changes, null while it is not resident.
const decltype(GmoEngine::change)* changes(const char* entry) {
    const GmoEngine* e = gmoEngine(entry);
    return e ? &e->change : nullptr;
}

// The side whose change is told: the first with one.
int toldSide(const decltype(GmoEngine::change)& c) {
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

int gmoBreakCondA() { return gA.breakCondA; }
int gmoBreakCondB() { return gA.breakCondB; }
int gmoSetPieceCode(u32) { return gA.setPieceCode; }
int gmoPlayerEvTest(u32, s32, s32, u8, GmoEvFilter) { return 0; }
