// Relocatable blocks: one allocation that begins with a table of offsets, which
// become addresses in place once the block sits where it is used.
#pragma once

#include "console/types.h"

#include <cstddef>

struct RelocBlock {              // file format, little-endian
    s32 count;                   // entries in the table; 0 or less: none
    u32 tableOffset;             // from the block start; the table's address once relocated
    // at tableOffset: count u32 offsets from the block start, 0 for an empty entry
};
static_assert(sizeof(RelocBlock) == 8);
static_assert(offsetof(RelocBlock, tableOffset) == 4);

// Relocates the block of `size` bytes at `block` in place: the table-offset word
// and every non-zero entry get the block's address added. The table and every
// entry must lie inside the block, and the block inside console memory;
// otherwise nothing is written and 0 is returned. 1 when relocated. A block is
// relocated exactly once: nothing marks it, and a second pass corrupts it.
int fileRelocateBlock(void* block, u32 size);
