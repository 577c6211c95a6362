// Sound bank loading: the nine system bank files laid out in the sound work
// area and loaded one after another, and the language voice bank pair.
#pragma once

#include "console/types.h"

struct BankSlot {
    u32 address;
    const char* name;
    u32 fileId;
    u32 spare;
    volatile s32 loaded;
    u32 actualSize;
    u32 reservedSize;
};

inline constexpr int kSystemBankSlots = 9;
inline constexpr u32 kSystemBankBytes = 970464;

void SD_layoutBankSlots(void* base);
void SD_resetSystemBankLoad();
int SD_loadSystemBanksStep();
int SD_loadBankStep();
// The mode code's arming of the voice loader: set 0 or 1, up to four files
// loaded one after another from `address`.
void SD_armVoiceBankLoad(int set, const u32* fileIds, int count, u32 address);
const BankSlot& SD_systemBankSlot(int slot);
// Puts a bank file's bytes (cut to its slot) in place and registers the banks,
// without the file loader: for benches and tools.
void SD_installSystemBank(int slot, const void* data, u32 size);
// The built-in sound table 6 (340 bytes).
const u8* SD_builtinTable6();
