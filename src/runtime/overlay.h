// Overlay manager: the 19 fixed overlay areas, the table of 70 overlays and
// loading, preparing, releasing and parking their images.
#pragma once

#include "console/types.h"

struct FileLoadResult;

using OverlayAreaId = s32;  // 0..18
using OverlayId = s32;      // 0..69

inline constexpr s32 kOvlAreaCount = 19;
inline constexpr s32 kOvlCount = 70;
inline constexpr u32 kOvlHeaderSize = 64;

enum : u8 {
    OVL_AREA_FREE = 0,
    OVL_AREA_LOADING = 1,
    OVL_AREA_READY = 2,
    OVL_AREA_HELD = 3,  // refuses loads; nothing here sets it
};

struct OverlayArea {
    u32 base;
    u32 size;
    s32 overlay;  // -1 = none
    u8 state;
    u8 pad[3];
};
static_assert(sizeof(OverlayArea) == 16);

struct OverlayTableEntry {
    u32 fileId;  // category-4 file id
    u32 area;
};
static_assert(sizeof(OverlayTableEntry) == 8);

// Image header, little-endian; the parts follow at 0x40.
struct OverlayImageHeader {
    u8 unused0[12];
    u32 firstPartSize;
    u32 secondPartSize;
    u32 zeroSize;      // zero-initialised bytes behind both parts
    u32 initBegin;     // absolute address of the first initialiser-table entry
    u32 initEnd;       // just past the last entry
    u8 unused20[32];
};
static_assert(sizeof(OverlayImageHeader) == kOvlHeaderSize);
static_assert(offsetof(OverlayImageHeader, firstPartSize) == 0x0C);
static_assert(offsetof(OverlayImageHeader, initEnd) == 0x1C);

// The built-in table, as installed by ovlInit.
extern const OverlayTableEntry kOvlDefaultTable[kOvlCount];

void ovlInit();
// The program runs stand-in images only: a loaded image that binds no stand-in
// is refused (the area stays free). ovlInit turns it off.
void ovlRequireStandIns(int on);
void ovlSetTable(const OverlayTableEntry* table, u32 count);

int ovlLoad(OverlayId overlay);
int ovlIsAreaReady(OverlayAreaId area);
OverlayId ovlGetAreaOverlay(OverlayAreaId area);
OverlayAreaId ovlGetArea(OverlayId overlay);
u32 ovlGetFileId(OverlayId overlay);  // 0xFFFFFFFF (-1) for an invalid id or without a table
u32 ovlAreaBase(OverlayAreaId area);
u32 ovlAreaSize(OverlayAreaId area);
OverlayArea* ovlGetAreaRecord(OverlayAreaId area);

void ovlClearArea(OverlayAreaId area);
void ovlReleaseArea(OverlayAreaId area);

int ovlSaveImage(OverlayId overlay, void* dest);
int ovlRestoreImage(OverlayId overlay, const void* src);
int ovlRestoreAndInit(OverlayId overlay, const void* src);

// Completion callback of ovlLoad's file load (expander thread).
void ovlOnLoaded(const FileLoadResult* result);
// Prepares an image in place: caches, zero-initialised data, initialisers.
void ovlPostLoad(void* image, u32 imageSize);

// Bytes an area's image may occupy: its size, or for the two areas without a
// bounding area, up to the next area above (the end of main memory for the last).
u32 ovlAreaCapacity(OverlayAreaId area);
// The fixed base of an area (valid before ovlInit; for the image writer).
u32 ovlAreaFixedBase(OverlayAreaId area);
// Header checks shared by loading and the stand-in binder: the image extent
// (header, parts and zero-initialised data) in bytes, or 0 when the header's
// sizes do not fit `capacity`.
u32 ovlImageExtent(const OverlayImageHeader* header, u32 capacity);
