// Language database overlays (overlays 1-15, area 1): the region table of
// every team and the emblem name table for one data language.
#pragma once

#include "console/types.h"

inline constexpr s32 kDboArea = 1;
inline constexpr s32 kDboFirstOverlay = 1;
inline constexpr s32 kDboOverlays = 15;
inline constexpr u32 kDboRegionTeams = 373;
inline constexpr u32 kDboEmblemNames = 144;

struct RegionRecord {
    Ptr32<const char> name;
    Ptr32<const char> shortName;
    u16 country;
    u16 emblemId;      // teams 0-66 and 202-241
    s16 emblemOffset;  // other teams: emblem id = offset + 144
    u16 flags;         // bit 0: emblem generated from a design and colours
};
static_assert(sizeof(RegionRecord) == 16);

struct EmblemName {
    Ptr32<const char> name;
    Ptr32<const char> second;
};
static_assert(sizeof(EmblemName) == 8);

// Where every language overlay keeps its region table: a fixed address in
// area 1, valid to hand out before the first language overlay is loaded.
inline constexpr u32 kDboRegionTableAddr = 0x08BE5000 + 0x40 + 0x20 + 4 * 4;   // 3 slots, 1 initialiser

const RegionRecord* dboRegionTable();   // 373 records, null when no language overlay is resident
const EmblemName* dboEmblemNames();     // 144 entries
// The initialiser: registers the language's per-language tables with the
// database (held in the database's language table store).
void dboRegisterTables();

// The invented names of the sample teams, shared with the disc writer; null
// for the other teams. which 0 the name, 1 the three-letter short name.
const char* dboSampleTeamName(u32 team, u32 which);
// The text a language overlay gives a team (the sample name, else a generic
// one that carries the overlay's letter), shared with the disc writer, whose
// club records hold the names of the sample's data language.
void dboTeamText(u32 team, u32 which, char lang, char* out, u32 size);
char dboOverlayLetter(s32 overlay);   // '?' outside 1-15
