// Edit overlay (overlay 52, area 14): the edit mode's screens: the emblem
// page, and the emblem's name on the text input.
#pragma once

#include "console/types.h"

inline constexpr s32 kEdoOverlay = 52;
inline constexpr s32 kEdoArea = 14;
inline constexpr s32 kEdoNameMax = 12;   // characters of an emblem name

struct EdoSequenceEntry {
    u32 fileId;
    u32 zero[2];
};
static_assert(sizeof(EdoSequenceEntry) == 12);

struct EdoSequence {
    const EdoSequenceEntry* entries;
    s32 count;
};

// Called by the sequence with (0, position, closing point, length).
using EdoSequenceHook = void (*)(s32, s32, s32, s32);

int edoMain();   // once a frame, the emblem page; non-zero when the edit mode is over
int edoNameStep();   // the emblem's name on the text input; non-zero once confirmed or cancelled
// Starts a sequence of files; 1 when taken.
int edoSequenceStart(s32 mode, const EdoSequence* sequence, EdoSequenceHook hook);
const char* edoLastName();   // the name the last run confirmed ("" when none)
u32 edoSequenceFirstFile();  // the first file of the sequence taken last (0: none)
