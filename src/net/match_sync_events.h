// The host's match record on a follower: besides the events themselves (one
// block each), the host sends notes as acknowledged blocks behind them: the
// events it has rewritten since it sent them, its added time, and its figures
// that no event carries (possession, played steps, touches), and each side's
// squad once it changes. A follower logs no events of its own; it takes the
// host's. A follower's own side's edits go to the host as asks, which the host
// checks and, once taken, tells every follower.
#pragma once

#include "console/types.h"

// Block type of a note, above the engine's event block (9).
inline constexpr u8 kNsyNoteBlock = 10;
enum : u8 {
    kNsyNoteFixes = 1,
    kNsyNoteAddedTime = 2,
    kNsyNoteFigures = 3,
    kNsyNoteSquad = 4,
    kNsyNoteKick = 5,
    kNsyNoteAskSquad = 6,
    kNsyNoteChange = 7
};

// Fixes: +4 kind, +5 count n (1..kNsyFixesMax), then n x (+0 u16 event index,
// +2 the kind and +3 the actor byte the event had when it went, +4 the
// 16-byte record now). Added time: +4 kind, +5 period (0-3), +6 minutes
// (0-9), +7 0. Figures: +4 kind, +5 final (0/1), +6 u16 the host's event
// count, +8 12 x u16 per side (goals, shots, on target, passes, fouls,
// cards), +32 2 x u32 possession, +40 u32 played steps, +44 2 x u16 passes,
// +48 2 x u16 shots, +52 2 x 32 x u32 touches. Squad: +4 kind, +5 side (0/1),
// +6 the kind of the change made (0 none, 1-3), +7 formation index (0-2), +8
// 32 squad bytes of the order (0-31, each once), +40 11 place codes (0-40), +51 20
// coordinate bytes, +71 0, +72 32 x u16 the player id of each order place,
// +136 3 x 11 instruction bytes (bit flags) and +169 3 x 11 support bytes
// (0-2) of the three formation blocks, slot by slot.
// Kick of a shoot-out: +4 kind, +5 the kick's number from 0, +6 the kicker's
// player key (the side that kicks: number & 1), +7 aim class (0-5), +8 the
// keeper's zone (0-5), +9 result (0 saved, 1 scored, 2 missed), +10 s16 the
// aim across the goal. A follower's squad ask: the squad's layout with kind 6.
// A planned change: +4 kind, +5 side, +6 the incoming and +7 the outgoing
// player's squad byte (0-31), +8 the minute it is due (0-120), +9 0, +10 u16
// and +12 u16 their player ids. All little-endian.
inline constexpr int kNsyFixesMax = 48;
inline constexpr int kNsyFixSize = 4 + 16;
inline constexpr int kNsyAddedTimeSize = 8;
inline constexpr int kNsyFiguresSize = 52 + 2 * 32 * 4;
inline constexpr int kNsySquadSize = 72 + 32 * 2 + 2 * 3 * 11;
inline constexpr int kNsyKickSize = 12;
inline constexpr int kNsyChangeSize = 14;

struct NsyFigures {
    u8 final;
    u16 events;
    u16 own[2][6];
    u32 possession[2];
    u32 playedSteps;
    u16 passes[2], shots[2];
    u32 touches[2][32];
};

// A side's squad as the host has it: the order, the formation, and who is
// at each place of the order.
struct NsySquad {
    u8 side, changeKind, formation;
    u8 order[32];
    u8 codes[11];
    u8 coords[20];
    u16 ids[32];
    u8 instructions[3][11];
    u8 support[3][11];
};

// A kick of the host's shoot-out, decided as its run-up begins.
struct NsyKick {
    u8 number, key, aimClass, keeperZone, result;
    s16 targetZ;
};

// A planned change: the incoming and outgoing squad bytes, the minute and
// their player ids.
struct NsyChange {
    u8 side, in, out, minute;
    u16 inId, outId;
};

// The notes' bytes (with the block header's kind and type); the size, 0 when
// `cap` is short or the note is out of range.
// `was` holds each event's kind and actor byte as it went.
int nsyBuildFixes(u8* out, int cap, const u16* index, const u8 (*was)[2], const u8 (*records)[16], int n);
int nsyBuildAddedTime(u8* out, int cap, int period, int minutes);
int nsyBuildFigures(u8* out, int cap, const NsyFigures& f);
int nsyBuildSquad(u8* out, int cap, const NsySquad& q);
int nsyBuildKick(u8* out, int cap, const NsyKick& k);
int nsyBuildChange(u8* out, int cap, const NsyChange& c);
// A squad note's fields; 0 (logged) for a bad size, side, kind or formation,
// a squad byte above 31 or one that comes twice, a place code above 40 or a
// support byte above 2.
int nsyParseSquad(const u8* packet, int size, NsySquad* out);
// The engine's side as it stands now; 0 without the engine or the side.
int nsyEngineSquad(int side, NsySquad* out);
// The engine's figures as they stand now.
NsyFigures nsyEngineFigures();

// The host, once a step: the events logged so far go out first, then one
// note with those rewritten since they went, then each side whose squad
// changed since the last step. The number of notes placed.
int nsyHostEventsStep();
int nsyHostAddedTime(int period, int minutes);
int nsyHostFigures(int final);
int nsyHostKick(const NsyKick& k);

// A follower asks the host for its own side's squad as its screen left it
// (the eleven on the pitch unchanged), or for a planned change; 1 when the ask
// went into the block transfer. The host takes a squad from the peer that
// plays its side, with its players' ids and its eleven, and tells it in its
// next squad note; it plans a change that the rules and the substitutions
// left allow and tells every follower, which plans it too.
int nsyAskSquad(const NsySquad& q);
int nsyAskChange(int side, u8 in, u8 out, u8 minute);

// The reader of a note block; on a follower the host's notes, on the host a
// follower's asks. 1 when taken. Bad notes (sizes, counts,
// indices beyond the log or at an event of another kind or actor, periods)
// are dropped and logged.
int nsyReadNote(int peer, const u8* packet, int size);
// The host's final figures once they came, else null; ready once the log also
// holds every event they count.
const NsyFigures* nsyHostFinal();
int nsyHostFinalReady();
// The host's kick of that number once it came, else null.
const NsyKick* nsyHostKickOf(u32 number);
// Puts the host's final figures in the engine's place; 0 when none came.
int nsyApplyHostFinal();
void nsyEventsReset();
