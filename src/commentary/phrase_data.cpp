/*
 * Finds the phrase tree of an event in the image for the sound language and checks it before
 * handing it out. Event and set give a tree index, the row gives the offset of a root array, and
 * the two together lead to the slot that holds the root address. The image's bounds come from the
 * override if one is set, otherwise from the loaded overlay. The image must be loaded first:
 * without one the bounds are empty and the lookup returns 0.
 */
#include "commentary/phrase_data.h"

#include "commentary/commentary.h"
#include "console/memory.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"

#include <cstring>
#include <iterator>

namespace {

const u8 kEventTable[kEventCount][3] = {
#include "commentary/event_phrase_table.inc"
};

const u32 kRootOffsets[kRootRows] = {0x19f50, 0x1a460, 0x1a4f0, 0x19298, 0x1a3b0, 0x1a450,
                                     0x1a4d0, 0x19e78, 0x19f48, 0x55948, 0};

// Overlay numbers of the twelve images.
enum : s32 {
    kImgJ = 55, kImgB = 56, kImgE = 57, kImgF = 58, kImgG = 59, kImgH = 60,
    kImgI = 61, kImgK = 62, kImgP = 63, kImgQ = 64, kImgM = 65, kImgS = 66,
};

const PhraseLanguage kLanguages[19] = {
    {kImgE, 0, 0}, {kImgF, 1, 0}, {kImgG, 2, 0}, {kImgI, 3, 0}, {kImgS, 4, 0},
    {kImgJ, 9, 1}, {kImgK, 10, 2}, {kImgE, 0, 0}, {kImgE, 0, 0}, {kImgP, 0, 0},
    {kImgQ, 6, 0}, {kImgM, 5, 0}, {kImgE, 0, 0}, {kImgH, 8, 0}, {kImgE, 0, 0},
    {kImgE, 0, 0}, {kImgB, 7, 0}, {kImgE, 0, 0}, {kImgE, 0, 0},
};

u32 gOverrideBase = 0;
u32 gOverrideSize = 0;

// One counter runs through the whole recursion, and a node reached twice counts twice. Together
// with the depth limit this ends the walk even if child addresses form a loop.
struct Walker {
    u32 visits = 0;
    bool node(u32 at, u32 depth) {
        if (depth > kTreeDepthLimit || ++visits > kTreeNodeLimit) return false;
        // The bounds are checked before each copy, because the addresses come from the image
        // itself and may point anywhere.
        if (!cmtInImage(at, kNodeSize)) return false;
        PhraseNode n;
        std::memcpy(&n, mem::ptr<void>(at), sizeof n);
        const u32 kind = pnKind(n.control);
        if (n.count == 0 || (kind != kKindItems && kind != kKindBranch)) return true;   // never walks its children
        if (!cmtInImage(n.children, 4u * n.count)) return false;
        for (u32 i = 0; i < n.count; ++i) {
            u32 child;
            std::memcpy(&child, mem::ptr<void>(n.children + 4 * i), 4);
            if (kind == kKindItems) {
                // An item is checked only for lying inside the image; its contents are not read.
                if (++visits > kTreeNodeLimit || !cmtInImage(child, kItemSize)) return false;
            } else if (!node(child, depth + 1)) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

PhraseLanguage cmtPhraseLanguage(u32 language) {
    return language < std::size(kLanguages) ? kLanguages[language] : kLanguages[0];
}

u32 cmtRootOffset(u32 row) { return row < kRootRows ? kRootOffsets[row] : 0; }

u8 cmtEventTreeIndex(u32 event, u32 set) { return event < kEventCount && set < 3 ? kEventTable[event][set] : kNoTree; }

const u8 (&cmtEventPhraseTable())[kEventCount][3] { return kEventTable; }

s32 cmtPhraseImage() { return cmtPhraseLanguage(cfgGet(0)).overlay; }

int cmtLoadPhraseData() { return ovlLoad(cmtPhraseImage()); }

int cmtReleasePhraseData() {
    ovlClearArea(kPhraseArea);
    return 1;
}

void cmtUsePhraseImage(u32 base, u32 size) {
    gOverrideBase = size ? base : 0;
    gOverrideSize = size;
}

void cmtPhraseImageBounds(u32* base, u32* size) {
    if (gOverrideSize) {
        *base = gOverrideBase;
        *size = gOverrideSize;
        return;
    }
    *base = 0;
    *size = 0;
    const OverlayArea* a = ovlGetAreaRecord(kPhraseArea);
    // Returning here leaves base and size at 0, which cmtInImage takes as no image. The header
    // must be readable before it is copied.
    if (!a || a->state != OVL_AREA_READY || !a->size || !mem::contains(a->base, kOvlHeaderSize)) return;
    // The image's own extent, never past its area.
    OverlayImageHeader h;
    std::memcpy(&h, mem::ptr<void>(a->base), sizeof h);
    // The sum is made in 64 bits so that large part sizes cannot wrap to a small extent.
    const u64 extent = u64(kOvlHeaderSize) + h.firstPartSize + h.secondPartSize;
    *base = a->base;
    *size = u32(extent < a->size ? extent : a->size);
}

bool cmtInImage(u32 addr, u32 size) {
    u32 base, extent;
    cmtPhraseImageBounds(&base, &extent);
    if (!extent || addr < base) return false;
    // The end is exclusive and also computed in 64 bits. With an extent of 0x100, four bytes at
    // offset 0xfc fit, and at 0xfd they do not.
    const u64 end = u64(addr) + size;
    return end <= u64(base) + extent && mem::contains(addr, size ? size : 1);
}

bool cmtPhraseTreeValid(u32 root) { return Walker{}.node(root, 0); }

u32 cmtFindPhraseTree(u32 set, u32 row, u32 event) {
    const u8 index = cmtEventTreeIndex(event, set);
    const u32 offset = cmtRootOffset(row);
    if (index == kNoTree || !offset) return 0;
    u32 base, extent;
    cmtPhraseImageBounds(&base, &extent);
    // Row 0 with index 3 reads the address at base + 0x19f50 + 12, which is base + 0x19f5c.
    const u32 slot = base + offset + 4u * index;
    if (!cmtInImage(slot, 4)) return 0;
    u32 root;
    std::memcpy(&root, mem::ptr<void>(slot), 4);
    return root && cmtPhraseTreeValid(root) ? root : 0;
}
