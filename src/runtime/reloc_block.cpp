/*
 * Turns a block's stored offsets into console addresses in two passes, the first checking and the
 * second writing. An offset of 0x20 in a block at 0x08900000 becomes 0x08900020.
 */
#include "runtime/reloc_block.h"

#include "console/log.h"
#include "console/memory.h"

int fileRelocateBlock(void* block, u32 size) {
    if (!block || size < sizeof(RelocBlock) || !mem::contains(block, size)) {
        logf("reloc: block %08x of %u bytes refused", mem::addrOf(block), size);
        return 0;
    }
    u8* b = static_cast<u8*>(block);
    s32 count = static_cast<s32>(rdU32(b));
    u32 tableOffset = rdU32(b + 4);
    u64 n = count > 0 ? u64(count) : 0;
    // The sum is done in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass.
    if (u64(tableOffset) + 4 * n > size) {
        logf("reloc: table at %u with %lld entries outside a block of %u bytes", tableOffset,
             static_cast<long long>(n), size);
        return 0;
    }
    // Check every entry before writing any, so a damaged block stays as it was.
    for (u64 i = 0; i < n; i++) {
        u32 e = rdU32(b + tableOffset + 4 * i);
        if (e >= size) {
            logf("reloc: entry %llu (%u) outside a block of %u bytes", static_cast<unsigned long long>(i), e, size);
            return 0;
        }
    }
    u32 base = mem::addrOf(block);
    for (u64 i = 0; i < n; i++) {
        u8* slot = b + tableOffset + 4 * i;
        u32 e = rdU32(slot);
        // Zero marks an empty entry and must stay 0, or it would point at the block's header.
        if (e != 0) wrU32(slot, base + e);
    }
    wrU32(b + 4, base + tableOffset);
    return 1;
}
