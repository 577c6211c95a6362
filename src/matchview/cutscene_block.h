// Cut-scene script blocks: the binary form compiled into the program, its
// check, and the text form it is written in.
//
// Block (little-endian):
//   0  u32 magic "EVSB"     4  u32 version 1     8  u32 script count
//   12 u32 offset of the header table (count u32 offsets of script headers)
//   16 u32 block size
//   20 the scripts: each an instruction array ending in End, its 32-byte
//      header, then optional data (a priority rule list), padded to 4 bytes.
// Script references inside instructions are header offsets from the block start.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

inline constexpr u32 kEvsBlockMagic = 0x42535645;   // "EVSB"
inline constexpr u32 kEvsBlockVersion = 1;
inline constexpr u32 kEvsBlockHeaderSize = 20;
inline constexpr u32 kEvsMaxScripts = 256;
inline constexpr u32 kEvsMaxCallLevels = 4;

// Argument kinds of an opcode: 'S' script, 'L' label, 'I' integer, 'M' mask,
// 'D' decimal (stored x1000); the string's length is the argument count.
const char* evsOpArgs(u32 op);
const char* evsOpName(u32 op);
int evsOpByName(const char* name);   // -1 when unknown

struct EvsBlockInfo {
    u32 count;
    u32 tableOffset;
    u32 headers[kEvsMaxScripts];
    u32 dataEnd[kEvsMaxScripts];   // end of the data after each header
};

// Checks a block; an empty string when it is sound, else what is wrong.
std::string evsCheckBlock(const u8* block, u32 size, EvsBlockInfo* info);
// Text source to block; false with a message naming the line on failure.
bool evsAssemble(const std::string& source, std::vector<u8>* out, std::string* error);
// Block to text (the block must pass the check); `only` names one script, or null for all.
std::string evsDisassemble(const u8* block, u32 size, const char* only);
