#include "runtime/overlay.h"

#include "console/codemap.h"
#include "console/log.h"
#include "console/memory.h"
#include "overlays/common/standin.h"
#include "runtime/overlay_io.h"

#include <array>
#include <cstring>

namespace {

struct AreaDef {
    u32 base;
    // Index of the area whose base ends this one. Area 0 ends at area 1, so it holds 0x08BE5000 -
    // 0x08804000 = 0x3E1000 bytes.
    s32 boundedBy;  // -1 = none
};

// Ranges share memory on purpose of the layout: areas 2 and 4 start at the same address and area 4
// runs on over area 3, so an image in area 4 can cover both.
constexpr AreaDef kAreaDefs[kOvlAreaCount] = {
    {0x08804000, 1},  {0x08BE5000, 2},  {0x08BEB000, 3},  {0x08C0B000, 5},  {0x08BEB000, 5},
    {0x08D5B000, 6},  {0x08D70800, 8},  {0x08E4C800, 8},  {0x08E4E000, 9},  {0x08ED1800, 10},
    {0x08F2C800, 15}, {0x08F2C800, 12}, {0x08F2E000, 13}, {0x090B1000, 14}, {0x0919B000, 16},
    {0x09313000, 16}, {0x09369000, 17}, {0x09382000, -1}, {0x09D29800, -1},
};

constexpr u32 kNoFile = 0xFFFFFFFFu;

// Host-side knowledge about each area's image, beside the console's records:
// whether the bytes still are the image the record names (a load, clear or
// copy into an overlapping range spoils it), the image's extent, and a hash
// taken at release so that reuse of a released area is noticed.
struct AreaImage {
    bool intact = false;
    bool hashed = false;
    // Bytes from the area's base, zeroed data included; noteWrite takes the whole capacity when
    // this is 0.
    u32 extent = 0;
    u64 hash = 0;
};

OverlayArea* gAreas = nullptr;            // 19 records in console memory
OverlayTableEntry* gTable = nullptr;      // heap copy of the table
u32 gTableCount = 0;
std::array<AreaImage, kOvlAreaCount> gImages;
bool gRequireStandIns = false;

bool validArea(OverlayAreaId a) { return a >= 0 && a < kOvlAreaCount; }

const OverlayTableEntry* entryOf(OverlayId id) {
    if (!gTable || id < 0 || u32(id) >= gTableCount) return nullptr;
    return &gTable[id];
}

// Accepts null, so areaOf(entryOf(id)) needs a single test for a bad id, a missing table and
// missing records.
OverlayArea* areaOf(const OverlayTableEntry* e) {
    if (!e || !gAreas || e->area >= u32(kOvlAreaCount)) return nullptr;
    return &gAreas[e->area];
}

u64 hashRange(u32 addr, u32 size) {
    u64 h = 0xCBF29CE484222325ull;
    const u8* p = mem::ptr<u8>(addr);
    u32 i = 0;
    for (; i + 8 <= size; i += 8) {
        u64 w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        // Multiplying carries bits only upwards; the shift brings high ones back down so that they
        // affect the later low bits.
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// Bytes [lo, hi) are about to be written: every other area whose image lies
// there loses it (its record stays as it is; the stand-in is unbound and the
// next load reads the file again).
void noteWrite(u32 lo, u32 hi, OverlayAreaId except) {
    if (!gAreas || hi <= lo) return;
    for (s32 y = 0; y < kOvlAreaCount; ++y) {
        if (y == except || gAreas[y].overlay < 0) continue;
        const u32 base = gAreas[y].base;
        const u32 extent = gImages[y].extent ? gImages[y].extent : ovlAreaCapacity(y);
        // Half-open ranges. An image of 0x10000 bytes in area 4 ends at 0x08BFB000, so a write to
        // area 3 at 0x08C0B000 leaves it intact; an image of 0x30000 bytes would be lost.
        if (lo < base + extent && base < hi) {
            gImages[y].intact = false;
            stiUnbindArea(y);
        }
    }
}

// The image in the area is still the one recorded (not overwritten meanwhile).
bool imageStillThere(OverlayAreaId a) {
    const AreaImage& img = gImages[a];
    if (!img.intact) return false;
    // The hash is compared only for a released area, because a ready image's own data may change
    // while its code runs.
    if (gAreas[a].state == OVL_AREA_FREE && img.hashed)
        return hashRange(gAreas[a].base, img.extent) == img.hash;
    return true;
}

void recordImage(OverlayAreaId a) {
    const auto* h = mem::ptr<const OverlayImageHeader>(gAreas[a].base);
    // A header that does not fit gives extent 0, and the whole capacity is then taken as the
    // image's.
    const u32 extent = ovlImageExtent(h, ovlAreaCapacity(a));
    gImages[a] = AreaImage{true, false, extent ? extent : ovlAreaCapacity(a), 0};
}

u32 imageSizeOf(const OverlayImageHeader* h) {
    // The zeroed data is left out: it is not in the file and starts right after these bytes.
    return kOvlHeaderSize + h->firstPartSize + h->secondPartSize;
}

// Needs a free area. If the overlay's image survived there, only the state changes: src is not
// read and the initialisers do not run, even with init set.
int restore(OverlayId id, const void* src, bool init) {
    OverlayArea* ar = areaOf(entryOf(id));
    if (!ar || ar->state != OVL_AREA_FREE) return 0;
    const OverlayAreaId a = OverlayAreaId(ar - gAreas);
    if (ar->overlay == id && imageStillThere(a)) {
        ar->state = OVL_AREA_READY;
        gImages[a].hashed = false;
        return 1;
    }
    // The copy takes the area's full size, the same amount ovlSaveImage writes, so a buffer cut to
    // the image's size is not enough.
    if (!src || (ar->size && !mem::contains(src, ar->size))) return 0;
    noteWrite(ar->base, ar->base + ar->size, a);
    stiUnbindArea(a);
    std::memmove(mem::ptr(ar->base), src, ar->size);
    ar->overlay = id;
    ar->state = OVL_AREA_READY;
    recordImage(a);
    stiBindArea(a);
    // Preparing zeroes the data behind the image and runs its initialisers, so variables there
    // lose their saved values; the plain restore keeps them.
    if (init) {
        auto* h = mem::ptr<OverlayImageHeader>(ar->base);
        if (ovlImageExtent(h, ovlAreaCapacity(a)))
            ovlPostLoad(h, imageSizeOf(h));
        else
            logf("ovl: restored image of overlay %d has a bad header; not prepared", id);
    }
    return 1;
}

}  // namespace

const OverlayTableEntry kOvlDefaultTable[kOvlCount] = {
    {kNoFile, 0}, {0x40004, 1},  {0x40005, 1},  {0x40006, 1},  {0x40007, 1},  {0x40008, 1},  {0x40009, 1},
    {0x4000A, 1}, {0x4000B, 1},  {0x4000C, 1},  {0x4000D, 1},  {0x4000E, 1},  {0x4000F, 1},  {0x40010, 1},
    {0x40011, 1}, {0x40012, 1},  {0x4001B, 5},  {0x40025, 5},  {0x4002F, 5},  {0x40026, 6},  {0x40040, 6},
    {0x40042, 6}, {0x40044, 6},  {0x40023, 7},  {0x4002C, 8},  {0x4002B, 2},  {0x4003E, 3},  {0x4001D, 3},
    {0, 4},       {0x40017, 9},  {0x4003F, 9},  {0x40001, 9},  {0x4003C, 9},  {0x40043, 9},  {0x40016, 9},
    {0x4002A, 9}, {0x40019, 9},  {0x4001E, 10}, {0x40024, 10}, {0x4001A, 10}, {0x4002E, 10}, {0x4003D, 10},
    {0x40013, 10}, {0x40022, 10}, {0x40002, 11}, {0x40028, 12}, {0x40000, 12}, {0x40027, 13}, {0x40029, 13},
    {0x40018, 13}, {0x4002D, 13}, {0x40003, 13}, {0x40015, 14}, {0x40020, 14}, {0x40041, 7}, {0x40030, 15},
    {0x40031, 15}, {0x40032, 15}, {0x40033, 15}, {0x40034, 15}, {0x40035, 15}, {0x40036, 15}, {0x40037, 15},
    {0x40039, 15}, {0x4003A, 15}, {0x40038, 15}, {0x4003B, 15}, {0x40021, 16}, {0x40014, 17}, {0x4001C, 18},
};

void ovlInit() {
    // Start-up builds the records once; a previous set belonged to heaps that are gone.
    gAreas = static_cast<OverlayArea*>(ovlioCalloc(sizeof(OverlayArea) * kOvlAreaCount));
    if (gAreas) {
        for (s32 a = 0; a < kOvlAreaCount; ++a) {
            const AreaDef& d = kAreaDefs[a];
            gAreas[a].base = d.base;
            gAreas[a].overlay = -1;
            gAreas[a].state = OVL_AREA_FREE;
            // Areas 17 and 18 have no bounding area and record size 0, so fit checks use
            // ovlAreaCapacity instead of this field.
            gAreas[a].size = d.boundedBy < 0 ? 0 : kAreaDefs[d.boundedBy].base - d.base;
        }
    }
    gImages = {};
    gRequireStandIns = false;
    stiUnbindAll();
    // Dropped before ovlSetTable runs, which would otherwise free the old pointer.
    gTable = nullptr;
    gTableCount = 0;
    ovlSetTable(kOvlDefaultTable, kOvlCount);
}

// The table is copied, so the caller may release its own afterwards. If the count is 0 or too
// large or the allocation fails, no table is left and all ids count as unknown.
void ovlSetTable(const OverlayTableEntry* table, u32 count) {
    if (gTable) ovlioFree(gTable);
    gTable = nullptr;
    gTableCount = 0;
    if (!table || count == 0) return;
    // Keeps the byte count below from overflowing 32 bits.
    if (count > 0x10000000u / sizeof(OverlayTableEntry)) return;
    auto* copy = static_cast<OverlayTableEntry*>(ovlioAlloc(count * sizeof(OverlayTableEntry)));
    if (!copy) return;
    std::memcpy(copy, table, count * sizeof(OverlayTableEntry));
    gTable = copy;
    gTableCount = count;
}

// Returns 1 both for an image already in place and for a read just queued, so the caller must wait
// for ovlIsAreaReady before using the overlay.
int ovlLoad(OverlayId id) {
    const OverlayTableEntry* e = entryOf(id);
    OverlayArea* ar = areaOf(e);
    if (!ar) return 0;
    if (ar->state == OVL_AREA_LOADING || ar->state == OVL_AREA_HELD) return 0;
    const OverlayAreaId a = OverlayAreaId(ar - gAreas);
    // Reuse does not go through ovlPostLoad: the image keeps the data it had when released.
    if (ar->overlay == id && imageStillThere(a)) {
        ar->state = OVL_AREA_READY;
        gImages[a].hashed = false;
        return 1;
    }
    // Overlay 0 is the resident program and entry 28 names no file: reading
    // them would read some other file into the area.
    if (e->fileId == kNoFile || (e->fileId >> 16 & 7) != 4) {
        // Bits 16 to 18 of a file id must be 4, as in 0x40004; the id 0 of entry 28 fails that.
        logf("ovl: overlay %d has no image file (file id 0x%x); refused", id, e->fileId);
        return 0;
    }
    const u32 size = ovlioFileSize(e->fileId);
    if (size == 0) {
        logf("ovl: image of overlay %d (file 0x%x) is missing; refused", id, e->fileId);
        ovlioFatal(id, e->fileId, "is missing");
        return 0;
    }
    if (size > ovlAreaCapacity(a)) {
        logf("ovl: image of overlay %d (%u bytes) does not fit area %d (%u bytes); refused", id, size, a,
             ovlAreaCapacity(a));
        ovlioFatal(id, e->fileId, "does not fit its area");
        return 0;
    }
    // Submitted before anything is marked, so a refused request leaves the area and its old image
    // usable.
    if (!ovlioSubmit(e->fileId, id, ar->base)) return 0;
    logf("ovl: loading overlay %d (file 0x%x, %u bytes) into area %d", id, e->fileId, size, a);
    // The read lands later, on the loader's thread; from here on the bytes are not the old image.
    noteWrite(ar->base, ar->base + size, a);
    stiUnbindArea(a);
    // The record still names the previous overlay, but with intact cleared it cannot be mistaken
    // for being there.
    gImages[a] = AreaImage{};
    ar->state = OVL_AREA_LOADING;
    return 1;
}

void ovlOnLoadedImage(OverlayId id, u32 deliveredSize) {
    OverlayArea* ar = areaOf(entryOf(id));
    if (!ar) {
        logf("ovl: load completed for unknown overlay %d", id);
        return;
    }
    const OverlayAreaId a = OverlayAreaId(ar - gAreas);
    auto* h = mem::ptr<OverlayImageHeader>(ar->base);
    const u32 extent = ovlImageExtent(h, ovlAreaCapacity(a));
    // Returns the area to free and empty. Left in the loading state, it would make ovlLoad turn
    // down all later requests for it.
    auto refuse = [&](const char* why) {
        ar->overlay = -1;
        ar->state = OVL_AREA_FREE;
        gImages[a] = AreaImage{};
        stiUnbindArea(a);
        ovlioFatal(id, ovlGetFileId(id), why);
    };
    if (deliveredSize == 0) {
        logf("ovl: image of overlay %d could not be read; refused", id);
        return refuse("could not be read");
    }
    // The extent checks the parts and zeroed data against the area; the second test catches a
    // short file, such as 0x4000 bytes delivered under a header that claims 0x5000.
    if (!extent || imageSizeOf(h) > deliveredSize) {
        // A header whose parts run past the file or the area: nothing of it is run.
        logf("ovl: image of overlay %d does not fit its file or area %d; refused", id, a);
        return refuse("is damaged (its header does not fit the file or the area)");
    }
    // Noted again because ovlLoad covered only the file's bytes, while the zeroed data can reach
    // further into a neighbouring area.
    noteWrite(ar->base, ar->base + extent, a);
    ar->overlay = id;
    ar->state = OVL_AREA_READY;
    gImages[a] = AreaImage{true, false, extent, 0};
    stiBindArea(a);
    if (gRequireStandIns && !stiBound(a)) {
        // Only stand-ins run here: anything else would call into code that is not there.
        const bool marked = h->firstPartSize >= 4 && std::memcmp(mem::ptr(ar->base + kOvlHeaderSize), "QSTI", 4) == 0;
        logf("ovl: image of overlay %d in area %d %s; refused", id, a,
             marked ? "names no stand-in that fits it" : "has no stand-in marker");
        return refuse(marked ? "names no stand-in that fits it" : "has no stand-in marker");
    }
    logf("ovl: overlay %d ready in area %d (%u bytes)", id, a, deliveredSize);
    ovlPostLoad(h, imageSizeOf(h));
}

// Applies to loads that complete from now on, and lasts until ovlInit clears it.
void ovlRequireStandIns(int on) { gRequireStandIns = on != 0; }

int ovlIsAreaReady(OverlayAreaId a) {
    return gAreas && validArea(a) && gAreas[a].state == OVL_AREA_READY ? 1 : 0;
}

OverlayId ovlGetAreaOverlay(OverlayAreaId a) {
    return gAreas && validArea(a) ? gAreas[a].overlay : -1;
}

// An unknown id gives 0, which is also the number of a real area, so the result alone does not
// prove the id valid.
OverlayAreaId ovlGetArea(OverlayId id) {
    const OverlayTableEntry* e = entryOf(id);
    return e ? OverlayAreaId(e->area) : 0;
}

u32 ovlGetFileId(OverlayId id) {
    const OverlayTableEntry* e = entryOf(id);
    return e ? e->fileId : kNoFile;
}

u32 ovlAreaBase(OverlayAreaId a) { return gAreas && validArea(a) ? gAreas[a].base : 0; }
u32 ovlAreaSize(OverlayAreaId a) { return gAreas && validArea(a) ? gAreas[a].size : 0; }
OverlayArea* ovlGetAreaRecord(OverlayAreaId a) { return gAreas && validArea(a) ? &gAreas[a] : nullptr; }

u32 ovlAreaCapacity(OverlayAreaId a) {
    if (!validArea(a)) return 0;
    const AreaDef& d = kAreaDefs[a];
    if (d.boundedBy >= 0) return kAreaDefs[d.boundedBy].base - d.base;
    // An unbounded area runs to the next higher base: area 17 gets 0x09D29800 - 0x09382000 =
    // 0x9A7800 bytes. Area 18 has none above it and runs to the end of main memory.
    u32 next = mem::kMainEnd;
    for (const AreaDef& o : kAreaDefs)
        if (o.base > d.base && o.base < next) next = o.base;
    return next - d.base;
}

u32 ovlAreaFixedBase(OverlayAreaId a) { return validArea(a) ? kAreaDefs[a].base : 0; }

u32 ovlImageExtent(const OverlayImageHeader* h, u32 capacity) {
    if (!h || capacity < kOvlHeaderSize) return 0;
    // Summed in 64 bits, so oversized header fields cannot wrap round to a total that seems to
    // fit.
    const u64 extent = u64(kOvlHeaderSize) + h->firstPartSize + h->secondPartSize + h->zeroSize;
    return extent <= capacity ? u32(extent) : 0;
}

// Unlike ovlReleaseArea this forgets the image, so the next load has to read the file.
void ovlClearArea(OverlayAreaId a) {
    if (!gAreas || !validArea(a)) return;
    OverlayArea& ar = gAreas[a];
    noteWrite(ar.base, ar.base + ar.size, a);
    stiUnbindArea(a);
    std::memset(mem::ptr(ar.base), 0, ar.size);
    ar.state = OVL_AREA_FREE;
    ar.overlay = -1;
    gImages[a] = AreaImage{};
}

void ovlReleaseArea(OverlayAreaId a) {
    if (!gAreas || !validArea(a)) return;
    OverlayArea& ar = gAreas[a];
    // The bytes and overlay id stay, and the hash lets a later load or restore tell whether they
    // were changed. A second release finds the area free and keeps the first hash.
    if (ar.state == OVL_AREA_READY && ar.overlay >= 0 && gImages[a].intact) {
        gImages[a].hash = hashRange(ar.base, gImages[a].extent);
        gImages[a].hashed = true;
    }
    ar.state = OVL_AREA_FREE;
}

int ovlSaveImage(OverlayId id, void* dest) {
    OverlayArea* ar = areaOf(entryOf(id));
    if (!ar || ar->state != OVL_AREA_READY || ar->overlay != id) return 0;
    if (!dest || (ar->size && !mem::contains(dest, ar->size))) return 0;
    const u32 d = mem::addrOf(dest);
    // The destination may lie inside another area, whose image is then lost; the saved area itself
    // is exempt and stays ready.
    noteWrite(d, d + ar->size, OverlayAreaId(ar - gAreas));
    std::memmove(dest, mem::ptr(ar->base), ar->size);
    return 1;
}

int ovlRestoreImage(OverlayId id, const void* src) { return restore(id, src, false); }
int ovlRestoreAndInit(OverlayId id, const void* src) { return restore(id, src, true); }

// imageSize covers the header and both parts, so the zeroed data begins at base + imageSize. It is
// cleared before the initialisers run, as they may write to it.
void ovlPostLoad(void* image, u32 imageSize) {
    if (!image || !mem::contains(image, kOvlHeaderSize)) return;
    const auto* h = static_cast<const OverlayImageHeader*>(image);
    const u32 base = mem::addrOf(image);
    // The console writes back the data cache and drops the instruction cache
    // here so that the new code is fetched; the host has nothing to do.
    const u32 zero = h->zeroSize;
    if (zero) {
        if (!mem::contains(base + imageSize, zero)) {
            logf("ovl: zero-initialised data of the image at 0x%08x runs outside memory", base);
            return;
        }
        std::memset(mem::ptr(base + imageSize), 0, zero);
    }
    const u32 begin = h->initBegin, end = h->initEnd;
    if (begin == end) return;
    const u64 imageEnd = u64(base) + imageSize + zero;
    // The whole table is checked before the first call, so a bad one runs nothing. Entries are
    // 4-byte addresses: a table of 12 bytes makes three calls, in ascending order.
    if (end < begin || begin < base || end > imageEnd || (end - begin) % 4 != 0) {
        logf("ovl: initialiser table 0x%08x-0x%08x lies outside the image at 0x%08x", begin, end, base);
        return;
    }
    for (u32 p = begin; p < end; p += 4) codemap::call<void>(rdU32(mem::ptr(p)));
}
