/*
 * Loads motion files into the slots' memory, unpacks and relocates them, and points the motion
 * bank at the motions inside. chrLoadResource picks the buffer and startLoad makes the request;
 * installCallback then unpacks the file, and finishInstall records the block in the slot and calls
 * the hook. Slot 6 goes another way: its callback just keeps the packed bytes until
 * chrPromoteReadAhead expands them and installs them as slot 5. The bank's headers point into the
 * installed block, so it has to stay in place while they are used.
 */
#include "players/character_resource.h"

#include "console/log.h"
#include "gfx3d/animation.h"
#include "matchview/motion.h"
#include "players/shared_data.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cmath>
#include <cstring>

namespace {

// Slots 5 and 6 share group, first motion and area because what slot 6 reads ahead is installed as
// slot 5. Slots 4 to 6 start without a file id, so a load fails until one is set.
constexpr CharacterResourceSlot kInitial[kChrResourceSlots] = {
    {0, 0x104db, 0, 0, 6, 0, {}},     {1, 0x104da, 0, 541, 7, 0, {}},   {2, 0x104d7, 0, 1007, 9, 0, {}},
    {3, 0x104d6, 0, 1208, 10, 0, {}}, {4, 0, 0, 1482, 8, 0, {}},        {5, 0, 0, 1434, 11, 0, {}},
    {5, 0, 0, 1434, 11, 0, {}},       {6, 0x104d8, 0, 1506, -1, 0, {}}, {6, 0x104dd, 0, 1434, -1, 0, {}},
    {6, 0x104dc, 0, 1506, -1, 0, {}}, {7, 0x104de, 0, 1554, -1, 0, {}},
};
// chrLoadResource puts these areas back into the slot, since chrLoadResourceTo may have changed
// it; -1 means no fixed area and leaves the target at 0.
constexpr s8 kLoadArea[kChrResourceSlots] = {6, 7, 9, 10, 8, 11, 11, -1, -1, -1, -1};
constexpr int kReadAheadSlot = 6, kPromotedSlot = 5, kReadAheadArea = 11;

CharacterResourceSlot gSlots[kChrResourceSlots] = {
    kInitial[0], kInitial[1], kInitial[2], kInitial[3], kInitial[4],  kInitial[5],
    kInitial[6], kInitial[7], kInitial[8], kInitial[9], kInitial[10],
};
void (*gHook)(u32) = nullptr;
// Counts calls with a valid slot number, including those that then keep the old data or fail;
// chrResetResourceSlots leaves it alone.
u32 gLoadRequests = 0;

CharacterResourceSlot* slotAt(int slot) { return slot >= 0 && slot < kChrResourceSlots ? &gSlots[slot] : nullptr; }
u8* ptrOf(u32 a) { return reinterpret_cast<u8*>(static_cast<std::uintptr_t>(a)); }
u32 addrOf(const void* p) { return u32(reinterpret_cast<std::uintptr_t>(p)); }
u32 rd32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
// Testing bytes against size first keeps size - bytes from wrapping. With base 100, size 50 and
// bytes 12, addresses 100 to 138 pass and 139 does not.
bool inside(u32 at, u32 bytes, u32 base, u32 size) { return at >= base && bytes <= size && at - base <= size - bytes; }

// A motion's length in frames, from the animation block its header points at;
// -1 when that block does not lie inside [base, base + size).
s32 motionFrames(const MotionHeader* m, u32 base, u32 size) {
    u16 off;
    std::memcpy(&off, reinterpret_cast<const u8*>(m) + 24, 2);
    const u32 anim = addrOf(m) + off;
    // A size of 0 skips the range check; the fallback animation is measured that way because it
    // lies outside the loaded block.
    if (size && ((anim & 3) || !inside(anim, 12, base, size))) return -1;
    f32 t;
    std::memcpy(&t, ptrOf(anim) + 8, 4);
    const f32 frames = anmTimeToFrames(t) + 0.5f;
    // Written as a negated comparison so that NaN is refused too; the upper bound keeps the cast
    // to s32 in range.
    if (!(frames >= 0.0f) || frames > 2.0e9f) return -1;
    return s32(frames);
}

// The packed file in buf (header first) as the unpacked block at buf; its
// size, or 0 when the header or the payload does not fit.
u32 unpackInPlace(u8* buf, u32 loaded, u32 capacity) {
    const auto* h = reinterpret_cast<const PackedHeader*>(buf);
    if (loaded < kPackedHeaderSize || !packCheck(h, loaded)) return 0;
    if (h->method != kPackMethodZlib) {
        const u32 n = h->storedSize;
        // The stored payload slides down over its own header, so source and target overlap and
        // memcpy would not do.
        std::memmove(buf, buf + kPackedHeaderSize, n);
        return n;
    }
    const u32 out = h->unpackedSize;
    if (out == 0 || out > capacity) return 0;
    // Packed input and unpacked output both start at buf, so expanding directly would overwrite
    // input not yet read. The heap must have room for the whole unpacked size for a moment.
    void* tmp = memAllocAny(out);
    if (!tmp) return 0;
    const s64 got = packExpandInto(h, loaded, tmp, out);
    if (got != s64(out)) {
        memFree(tmp);
        return 0;
    }
    std::memcpy(buf, tmp, out);
    memFree(tmp);
    return out;
}

// Takes over the block: a refused one is given back with marFree, an installed one belongs to the
// slot until chrFreeResource.
void finishInstall(CharacterResourceSlot* s, u8* block, u32 size) {
    if (!chrInstallMotions(s->firstMotion, block, size)) {
        logf("chr: motion file 0x%05x refused", s->fileId);
        s->failed = 1;
        marFree(block);
        return;
    }
    logf("chr: slot %d motion file 0x%05x installed from motion %u", int(s - gSlots), s->fileId, s->firstMotion);
    // Set before the hook runs, so a hook that asks chrIsResourceLoaded already gets 1.
    s->data = addrOf(block);
    if (gHook) gHook(s->group & 0xFF);
}

// The capacity a load into the slot's buffer may fill.
u32 capacityOf(const CharacterResourceSlot* s, u32 loaded) {
    if (s->area >= 0 && marGetRawBase(MemAreaId(s->area))) return marGetSize(MemAreaId(s->area));
    return loaded;
}

void installCallback(const FileLoadResult* r) {
    CharacterResourceSlot* s = slotAt(s32(rd32(r->callerData)));
    if (!s) return;
    if (!r->data) {
        logf("chr: motion file 0x%05x did not arrive", s->fileId);
        s->failed = 1;
        return;
    }
    u8* buf = ptrOf(r->data);
    const u32 size = unpackInPlace(buf, r->size, capacityOf(s, r->size));
    if (!size) {
        logf("chr: motion file 0x%05x does not unpack into its area", s->fileId);
        s->failed = 1;
        // The slot has not recorded this buffer yet, so it must be released here or nobody would
        // hold its address.
        marFree(buf);
        return;
    }
    finishInstall(s, buf, size);
}

// Leaves the file packed and the bank untouched; the slot's data is then a packed file, not an
// installed motion block.
void readAheadCallback(const FileLoadResult* r) {
    CharacterResourceSlot* s = slotAt(s32(rd32(r->callerData)));
    if (!s) return;
    if (!r->data) {
        s->failed = 1;
        return;
    }
    s->data = r->data;
}

void startLoad(CharacterResourceSlot* s, int slot, u32 target) {
    // Cleared first, so that the flag speaks of this load and not of an earlier one.
    s->failed = 0;
    if (!s->fileId) {
        s->failed = 1;
        return;
    }
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    o.targetBuffer = target;
    // caller data: the slot number (the table is not in console memory)
    const u32 self = u32(slot);
    if (!fileLoadEx(s->fileId, slot == kReadAheadSlot ? readAheadCallback : installCallback, &self, 4, &o))
        s->failed = 1;
}

}  // namespace

CharacterResourceSlot* chrResourceSlots() { return gSlots; }
// Overwrites the data fields without freeing, so blocks the slots still own have to be released
// with chrFreeResource beforehand.
void chrResetResourceSlots() {
    for (int i = 0; i < kChrResourceSlots; ++i) gSlots[i] = kInitial[i];
    gHook = nullptr;
}
void chrSetInstallHook(void (*hook)(u32)) { gHook = hook; }

int chrInstallMotions(u32 first, void* block, u32 size) {
    const u32 base = addrOf(block);
    if (!block || size < 16 || (base & 3)) return 0;
    const u8* b = static_cast<const u8*>(block);
    const s32 entries = s32(rd32(b));
    // The first entry leads to the motions; the second, when there is one, to a table of n offsets
    // for the bank's words.
    if (entries != 1 && entries != 2) return 0;
    if (!fileRelocateBlock(block, size)) return 0;
    const u8* table = ptrOf(rd32(b + 4));
    const u32 e0 = rd32(table), e1 = entries == 2 ? rd32(table + 4) : 0;
    // The inner block starts 32 bytes into the entry; its first 8 bytes, the motion count and the
    // table address, must be readable before the count is trusted.
    if (!e0 || !inside(e0 + 32, 8, base, size)) return 0;
    u8* a = ptrOf(e0 + 32);
    const u32 aSize = base + size - (e0 + 32);
    const s32 n = s32(rd32(a));
    // Subtracting n from the bank size, once n is known to be no larger, avoids the overflow that
    // first + n could have.
    if (n < 0 || u32(n) > kMotionCount || first > kMotionCount - u32(n)) return 0;
    if (n > 0 && !fileRelocateBlock(a, aSize)) return 0;
    // This is the last test that can refuse the block, and it has to stay ahead of the loop that
    // writes the bank.
    if (e1 && !inside(e1, 4 * u32(n), base, size)) return 0;
    const u8* motions = ptrOf(rd32(a + 4));
    const MotionHeader* fallback = static_cast<const MotionHeader*>(chrDefaultAnimation(0));
    MotionBank* bank = motBank();
    for (s32 j = 0; j < n; ++j) {
        const u32 m = rd32(motions + 4 * j);
        const MotionHeader* h = reinterpret_cast<const MotionHeader*>(ptrOf(m));
        // the readers take the header's fields in place: a motion must be word-aligned
        s32 frames = m && !(m & 3) && inside(m, sizeof(MotionHeader), base, size) ? motionFrames(h, base, size) : -1;
        // One bad motion does not refuse the file: its place gets the default animation, or a null
        // header with length 0 when there is none.
        if (frames < 0) {
            h = fallback;
            frames = h ? motionFrames(h, 0, 0) : 0;
            if (frames < 0) frames = 0;
        }
        bank->headers[first + j].set(h);
        bank->lengths[first + j] = frames;
    }
    if (e1) {
        u8* tb = ptrOf(e1);
        for (s32 j = 0; j < n; ++j) {
            // Offsets count from the start of this table and are replaced in place by addresses,
            // or by 0 when they lead out of the block.
            const u32 at = e1 + rd32(tb + 4 * j);
            const u32 word = inside(at, 1, base, size) ? at : 0;
            std::memcpy(tb + 4 * j, &word, 4);
            // The bank's word list has its own limit; motions past it still get their table entry
            // converted but no bank word.
            if (first + u32(j) < kMotionWordCount) bank->words[first + j] = word;
        }
    }
    return 1;
}

void* chrReadAheadTarget(u32 fileId) {
    const u32 base = marGetRawBase(kReadAheadArea), area = marGetSize(kReadAheadArea);
    const u32 size = fileGetSize(fileId);
    // A size of 0 gives no buffer. The area limit applies just when area 11 has a raw buffer, as a
    // heap block is made to fit.
    if (!size || (base && size > area)) return nullptr;
    if (!base) return memAllocAny(size);
    // chrPromoteReadAhead gets the packed size back from this position: in an area of 1000 bytes a
    // 300-byte file starts at base + 700, leaving 300 bytes to the end.
    return ptrOf(base + area - size);
}

void chrLoadResource(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    if (!s) return;
    ++gLoadRequests;
    if (s->data) {
        // Slots 0 to 3 keep what they hold, whatever their file id now says; higher slots drop
        // their block and load again.
        if (slot <= 3) return;
        marFree(ptrOf(s->data));
        s->data = 0;
    }
    s->area = kLoadArea[slot];
    u32 target = 0;
    if (slot == kReadAheadSlot) {
        void* t = s->fileId ? chrReadAheadTarget(s->fileId) : nullptr;
        if (!t) {
            s->failed = 1;
            return;
        }
        target = addrOf(t);
    } else if (s->area >= 0) {
        target = marGetRawBase(MemAreaId(s->area));
        // a file larger than its area would overrun it
        if (target && s->fileId && fileGetSize(s->fileId) > marGetSize(MemAreaId(s->area))) {
            s->failed = 1;
            return;
        }
    }
    startLoad(s, slot, target);
}

// Unlike chrLoadResource it never replaces a block already held, and it does not add to the
// request count.
void chrLoadResourceTo(int slot, int area) {
    CharacterResourceSlot* s = slotAt(slot);
    if (!s || s->data) return;
    s->area = area;
    startLoad(s, slot, 0);
}

void chrFreeResource(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    if (!s || !s->data) return;
    marFree(ptrOf(s->data));
    s->data = 0;
}
int chrIsResourceLoaded(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    return s && s->data ? 1 : 0;
}
// Done covers the file request alone, so ask chrIsResourceFailed as well. A number outside the
// table counts as done, which lets a wait on it end.
int chrIsResourceRequestDone(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    return s ? fileIsDone(s->fileId) : 1;
}
int chrIsResourceFailed(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    return s ? s->failed : 0;
}
u32 chrGetLoadedFileId(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    return s && s->data ? s->fileId : 0;
}
// The id is read when a load starts; setting it neither starts one nor touches a block already
// held.
void chrSetResourceFileId(int slot, u32 fileId) {
    if (CharacterResourceSlot* s = slotAt(slot)) s->fileId = fileId;
}
int chrResourceInUse(int) { return 0; }
u32 chrLoadRequests() { return gLoadRequests; }
void chrResourceIdle() {}

void chrPromoteReadAhead() {
    CharacterResourceSlot* ra = &gSlots[kReadAheadSlot];
    CharacterResourceSlot* dst = &gSlots[kPromotedSlot];
    if (!ra->data) return;
    // The old block goes first because the new one is written to the start of the same area. If
    // the promotion then fails, slot 5 is left empty and marked failed.
    chrFreeResource(kPromotedSlot);
    u8* src = ptrOf(ra->data);
    const auto* h = reinterpret_cast<const PackedHeader*>(src);
    const u32 base = marGetRawBase(kReadAheadArea);
    const u32 capacity = base ? marGetSize(kReadAheadArea) : 0;
    // a read-ahead at the top of area 11 runs to the area's end; a heap copy holds the file
    const bool inArea = base && ra->data >= base && ra->data - base < capacity;
    const u32 loaded = inArea ? base + capacity - ra->data : fileGetSize(ra->fileId);
    u8* out = nullptr;
    u32 size = 0;
    if (loaded >= kPackedHeaderSize && packCheck(h, loaded)) {
        const u32 want = packOutputSize(h);
        out = base ? ptrOf(base) : static_cast<u8*>(want ? memAllocAny(want) : nullptr);
        if (out && want && (!base || want <= capacity)) {
            if (h->method == kPackMethodZlib) {
                // the packed copy may lie in the same area: expand beside it, then move
                void* tmp = memAllocAny(want);
                if (tmp && packExpandInto(h, loaded, tmp, want) == s64(want)) {
                    std::memcpy(out, tmp, want);
                    size = want;
                }
                if (tmp) memFree(tmp);
            } else {
                // With a raw area the payload and the target may overlap, hence memmove.
                std::memmove(out, src + kPackedHeaderSize, want);
                size = want;
            }
        }
    }
    if (size && chrInstallMotions(dst->firstMotion, out, size)) {
        dst->data = addrOf(out);
        dst->failed = 0;
        if (gHook) gHook(dst->group & 0xFF);
        dst->fileId = ra->fileId;
    } else {
        dst->failed = 1;
        if (out && !base) memFree(out);
    }
    marFree(src);  // a block inside the raw area is not a heap block and stays
    // The read-ahead is used up whether or not the install succeeded, leaving slot 6 free for the
    // next file.
    ra->data = 0;
}
