// The host's match record on a follower: besides the events themselves (one
// block each), the host sends notes as acknowledged blocks behind them: the
// events it has rewritten since it sent them, its added time, and its figures
// that no event carries (possession, played steps, touches). A follower logs
// no events of its own; it takes the host's.
#pragma once

#include "console/types.h"

// Block type of a note, above the engine's event block (9).
inline constexpr u8 kNsyNoteBlock = 10;
enum : u8 { kNsyNoteFixes = 1, kNsyNoteAddedTime = 2, kNsyNoteFigures = 3 };

// Fixes: +4 kind, +5 count n (1..kNsyFixesMax), then n x (+0 u16 event index,
// +2 the kind and +3 the actor byte the event had when it went, +4 the
// 16-byte record now). Added time: +4 kind, +5 period (0-3), +6 minutes
// (0-9), +7 0. Figures: +4 kind, +5 final (0/1), +6 u16 the host's event
// count, +8 12 x u16 per side (goals, shots, on target, passes, fouls,
// cards), +32 2 x u32 possession, +40 u32 played steps, +44 2 x u16 passes,
// +48 2 x u16 shots, +52 2 x 32 x u32 touches. All little-endian.
inline constexpr int kNsyFixesMax = 48;
inline constexpr int kNsyFixSize = 4 + 16;
inline constexpr int kNsyAddedTimeSize = 8;
inline constexpr int kNsyFiguresSize = 52 + 2 * 32 * 4;

struct NsyFigures {
    u8 final;
    u16 events;
    u16 own[2][6];
    u32 possession[2];
    u32 playedSteps;
    u16 passes[2], shots[2];
    u32 touches[2][32];
};

// The notes' bytes (with the block header's kind and type); the size, 0 when
// `cap` is short or the note is out of range.
// `was` holds each event's kind and actor byte as it went.
int nsyBuildFixes(u8* out, int cap, const u16* index, const u8 (*was)[2], const u8 (*records)[16], int n);
int nsyBuildAddedTime(u8* out, int cap, int period, int minutes);
int nsyBuildFigures(u8* out, int cap, const NsyFigures& f);
// The engine's figures as they stand now.
NsyFigures nsyEngineFigures();

// The host, once a step: the events logged so far go out first, then one
// note with those rewritten since they went. The number of notes placed.
int nsyHostEventsStep();
int nsyHostAddedTime(int period, int minutes);
int nsyHostFigures(int final);

// A follower's reader of a note block; 1 when taken. Bad notes (sizes, counts,
// indices beyond the log or at an event of another kind or actor, periods)
// are dropped and logged.
int nsyReadNote(int peer, const u8* packet, int size);
// The host's final figures once they came, else null; ready once the log also
// holds every event they count.
const NsyFigures* nsyHostFinal();
int nsyHostFinalReady();
// Puts the host's final figures in the engine's place; 0 when none came.
int nsyApplyHostFinal();
void nsyEventsReset();
