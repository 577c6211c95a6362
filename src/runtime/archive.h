// The archive layer: binds the game's archives through the file-system kit,
// gives the file loader its loader slots, sizes and loads, and registers each
// bound archive with the stream kit as a named volume.
#pragma once

#include "console/types.h"

inline constexpr int kArcRows = 20;           // row 0 common, row = language + 1
inline constexpr int kArcBinderSlots = 6;
inline constexpr int kArcLoaderSlots = 6;
inline constexpr int kArcOverlaySlot = 4;
inline constexpr u32 kArcSector = 2048;
inline constexpr u32 kArcReadUnitInstalled = 0x8000;
inline constexpr const char* kArcDiscRoot = "disc0:/PSP_GAME/USRDIR/";
inline constexpr const char* kArcCardRoot = "ms0:/";
inline constexpr const char* kArcInstallFolder = "PSP/SAVEDATA/QVZX73906DAT";
inline constexpr const char* kArcOverlayArchive = "OVER.cpk";
inline constexpr u32 kArcOverlayFiles = 69;

struct ArcEntry {
    u32 files;
    const char* name;   // null: no archive
};
// The archive table: [row][kind], kind 0 sound, 1 text.
const ArcEntry& arcEntry(int row, int kind);

struct ArcSlot {
    char root[48];
    char name[13];
    u8 installed;     // 1 while bound to the installed copy
    s32 binder;
    s32 bind;
    u32 tableBuffer;  // console address
    u32 tableSize;
    u32 errorClass;
};

struct ArcLoaderSlot {
    u8 inUse;
    s32 loader;
};

struct ArcBindRequest {
    u32 reserved0;
    s32 slot;
    u32 files;
    u32 reserved1;
    u32 path;         // heap copy of the archive path
    u8 state;         // 0 idle, 1 prepared, 3 binding
};

void arcSetBufferSize(int slot, u32 size);
void arcInit();
void arcLibInit();
void arcBindStartup();
int arcBindLanguageArchive(int reserved, int row, int kind);
int arcBindPoll();
int arcSetInstalled(int mode);
int arcInstalledError();
void arcStopIo();
void arcResumeIo();
const char* arcVolumeName(int slot);
void arcFrameService();
// The per-frame step the file loader's frame service runs.
void arcFrameStep();
void arcShutdown();
void arcShutdownAll();

int arcLoaderOpen();
void arcLoaderClose(int slot);
u32 arcSizeById(int category, u32 id);        // whole sectors
u32 arcSizeByPath(const char* path);          // whole sectors
// 0 when started; -1 when the kit refuses the load (it never starts).
int arcLoadById(int slot, int category, u32 id, u32 sectors, void* buffer);
int arcLoadByPath(int slot, const char* path, u32 sectors, void* buffer);
int arcLoaderStatus(int slot);                // 1 busy, 2 complete, other: error
// After an error: whether the same load may pass again (a read error), not a
// missing member or damaged data.
bool arcLoaderMayRetry(int slot);

// The binder of slot index & 127 (128 added: the alternate source, which has no
// binders of its own), in the form the stream kit takes; 0 when none.
s32 arcBinderOf(int index);
u8 arcAltFlag();

// Inspection (the data install and tests).
const ArcSlot& arcSlot(int slot);
int arcInstalledMode();
int arcErrorLatch();
const char* arcErrorText();                   // the kit's last error text
const char* arcInstalledFolder();
