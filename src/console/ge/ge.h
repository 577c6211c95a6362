// The graphics engine: executes display lists of GE command words and
// rasterises into the frame and depth buffers in EDRAM.
//
// Lists run synchronously when they are sent, in the order they are sent.
// The register state persists from list to list, as on the hardware.
#pragma once

#include "console/types.h"

namespace ge {

// Result of running one list.
enum class ListResult { Done, Stopped };

struct Stats {
    u64 lists = 0;
    u64 words = 0;
    u64 unknownCommands = 0;   // words with a command number the engine does not know
    u64 primitives = 0;
    u64 triangles = 0;         // triangles and sprites that reached the rasteriser
    u64 pixels = 0;            // fragments written
    u32 stoppedLists = 0;      // lists stopped by a malformed word or address
};

// Registers to their start-up values: every switch off, matrices identity,
// texture scale 1, scissor and region 480 x 272, frame buffer 5551 at EDRAM 0.
void reset();

// Runs the list at `addr` (a console address, 4-byte aligned) until END.
// A malformed list (a jump out of memory, no END within the word cap, a draw
// reading past memory) is stopped with a logged error.
ListResult runList(u32 addr);

// Off: lists sent are counted but not run, so that a measurement sees only
// the work of whoever built them. On from start-up.
void setExecute(bool on);

// Off: lists run as always (registers, calls, signals, FINISH, every check
// of the memory a draw reads) but no pixel is written, for runs in which
// nobody looks at the picture. On from start-up.
void setDraw(bool on);
bool drawing();

// The most words one list may execute before it is treated as a runaway.
inline constexpr u32 kMaxWordsPerList = 1u << 21;

// Called with the FINISH argument when a list reaches FINISH (null: none).
void setFinishCallback(void (*fn)(int id, void* arg), void* arg);
void setSignalCallback(void (*fn)(int id, void* arg), void* arg);

const Stats& stats();
void clearStats();

// A 28-bit engine address as a host pointer into console memory, or null when
// [addr, addr + size) is not console memory. Uncached mirrors map to the same bytes.
u8* hostAddress(u32 addr, u32 size);

}  // namespace ge

void* sceGeEdramGetAddr();
u32 sceGeEdramGetSize();
