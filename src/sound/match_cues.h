// The match sound cue handlers: a table of 20 entries that the match overlay
// installs whole; resident code calls an entry by its index.
#pragma once

inline constexpr int kSndCueHandlers = 20;
struct SndCueTable;
using SndCueHandler = void (*)(int index, const SndCueTable* table);
struct SndCueTable {
    SndCueHandler entry[kSndCueHandlers];
};

// Installs the table (null removes it).
void sndSetCueTable(const SndCueTable* table);
// Calls entry `index` with (index, table); nothing for a null entry or an
// index outside 0-19.
void sndCallCueHandler(int index);
