// The kit texture composition cache: four composed kits (slots 0-3) shared
// by the characters whose kit appearance blocks match, their load jobs and
// completions, the kept glyph and small-picture copies, and the rebuild after
// the volatile memory returns. The drawing itself is in kit_compose.cpp.
#pragma once

#include "console/types.h"
#include "players/kit_cache_calls.h"
#include "runtime/file_loader.h"

#include <cstddef>

struct CharacterRecord;

// Textures of composition slot s (add s).
enum : u32 {
    KIT_TEX_FULL = 4000,        // T8 512 x 256, no palette
    KIT_TEX_NUMBERS = 4010,     // T4 256 x 128 number glyph sheet
    KIT_TEX_NUMBER_PAL_A = 4015,
    KIT_TEX_NAMES = 4020,       // T4 256 x 64 name glyph sheet
    KIT_TEX_QUARTER_DRAW = 4025,
    KIT_TEX_NUMBER_PAL_B = 4035,
    KIT_TEX_SMALL = 4040,       // T8 32 x 32 small picture of the model type
    KIT_TEX_EIGHTH_DRAW = 4045, // its palette is the kit palette
    KIT_TEX_MARK_PAL = 4230,
    KIT_TEX_QUARTER = 4300,
    KIT_TEX_EIGHTH = 4305,      // its palette is the kit's base palette
    KIT_PAL_NAME = 9340,
    KIT_PAL_NUMBER_A = 9490,
    KIT_PAL_NUMBER_B = 9500,
    KIT_PAL_NUMBER_C = 9600,
    KIT_TEX_BASE_PALETTE = 8000,
    KIT_TEX_MARKS_FULL = 4200,
    KIT_TEX_MARKS_QUARTER = 4201,
    KIT_TEX_PATCH_FULL = 4220,
    KIT_TEX_PATCH_QUARTER = 4221,
};

// Bytes of the 128-byte kit appearance block read here.
enum : int {
    KAB_DESIGN_REF = 12,    // s16
    KAB_NUMBER_STYLE = 16,
    KAB_NAME_STYLE = 18,
    KAB_SHIRT_NAME_STYLE = 19,
    KAB_SHIRT_NAME_MODE = 21,
    KAB_BANK_INDEX = 28,    // u16
    KAB_KIND = 32,
    KAB_BASE_DESIGN = 36,   // s32
    KAB_PART_DESIGNS = 40,  // 7 x s32, parts 1-7
    KAB_KIT_CHOICE = 68,
    KAB_KIT_CHOICE_2 = 69,
    KAB_MODEL_TYPE = 72,
    KAB_MARK_A = 75,
    KAB_MARK_B = 76,
    KAB_PATCH = 77,
    KAB_MARK_LAYOUT = 78,
    KAB_COLOURS = 80,       // 23 x u16 5-5-5
};
inline constexpr int kKitBlockBytes = 128;

struct KitCompositionEntry {
    u8 block[kKitBlockBytes];
    u8 state;          // 0 free, 1 loading, 2 ready
    u8 users;
    u8 slot;
    u8 pendingCount;
    u8 variant;
    u8 pad133;
    u16 pending[13];
    u32 keptNames;     // this slot's part of the kept buffers, or 0
    u32 keptNumbers;
    u32 keptSmall;
    u32 pad172;
};
static_assert(sizeof(KitCompositionEntry) == 176);
static_assert(offsetof(KitCompositionEntry, state) == 128 && offsetof(KitCompositionEntry, pending) == 134);
static_assert(offsetof(KitCompositionEntry, keptNames) == 160);

// A preloaded part of a kind 1 kit.
struct KitPartRecord {
    u8 use;        // 0 not used, 1 same file as loaded, 2 changed and re-requested
    u8 loadState;  // 1 requested, 2 arrived
    u16 pad;
    u32 fileId;
    u32 entry;
    u32 data;      // the delivered packed file
    u32 size;
};

inline constexpr u32 kKitKeptNameBytes = 3456, kKitKeptNumberBytes = 4800, kKitKeptSmallBytes = 1728;

// Block field helpers.
u16 kitBlock16(const u8* b, int at);
s32 kitBlock32(const u8* b, int at);

KitCompositionEntry* chrKitTexEntries();      // the four entries
KitCompositionEntry* chrKitTexEntryOf(const CharacterRecord* c);   // the table's entry, or null
// The acquire: null only when all four entries are worn by characters and
// loading or ready for other kits, so that no worn kit is replaced.
KitCompositionEntry* chrKitTexAcquire(CharacterRecord* c);
void chrKitTexAcquireFor(CharacterRecord* c);
void chrKitTexAcquireAll();
KitCompositionEntry* chrKitTexAcquireUncounted(CharacterRecord* c);
void chrKitTexRelease(CharacterRecord* c, int freeNow);
void chrKitTexResetAll();
void chrKitTexReleaseAll();
void chrKitTexSetReleaseFlag(int on);
void chrKitTexSetDefaultHeap();
void chrKitTexPreloadParts(CharacterRecord* c);
void chrKitTexFreePreloadedParts();
void chrRestoreCompositeTextures();
u8 chrKitTexCounter();
// Bank position of a kit bank index by the kit bank team list.
u32 chrKitTexBankPosition(u32 index);
// The file id of part k of a block, 0 when the part is not used.
u32 chrKitTexPartFile(const u8* block, int k);
// Copies the slot palettes 9340/9490/9500/9600 + s from the glyph palettes.
void chrKitTexRefreshSlotPalettes(const KitCompositionEntry* e);

// Completion callbacks (on the loader's expander thread), each with its
// completing variant that the last job of an entry gets.
void chrKitTexOnSmallPicture(const FileLoadResult* r);
void chrKitTexOnNumberGlyphs(const FileLoadResult* r);
void chrKitTexOnNameGlyphs(const FileLoadResult* r);
void chrKitTexOnComposeFile(const FileLoadResult* r);
void chrKitTexOnPart(const FileLoadResult* r);
void chrKitTexOnPartPreloaded(const FileLoadResult* r);
FileLoadCallback chrKitTexCompleting(FileLoadCallback cb);

// Where the jobs go (fileLoadEx by default); tests take them.
using KitLoadFn = int (*)(FileId, FileLoadCallback, const void*, u32, const FileLoadOptions*);
void chrKitTexSetLoader(KitLoadFn fn);

// ---- composition (kit_compose.cpp)

void chrKitTexDrawPart(KitCompositionEntry* e, void* set, u32 size, int k);
void chrKitTexComposeFile(KitCompositionEntry* e, void* file, u32 size);
void chrKitTexApplyPalette(KitCompositionEntry* e);
void chrKitTexDrawMarks(KitCompositionEntry* e);
void chrKitTexDrawingCopies(KitCompositionEntry* e);
// Palette range of colour slot i (first entry, count; count 0 for 15-22).
void chrKitColourSlotRange(int i, int* first, int* count);
