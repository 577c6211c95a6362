// Fuzz target: a phrase image. The input is the root array of a row and
// whatever follows it; every event of the row's set is said on it with every
// condition true, so that the walk reads every node the checks let through.
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/phrase_data.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/user_data.h"
#include "runtime/overlay.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    mem::init();
    static u8* user = nullptr;
    if (!user) {
        user = static_cast<u8*>(mem::staticAlloc(dbSlotSize(0)));
        dbSetSlot(user, 0);
    }
    dbUserDataSoundSettings()[1] = u8(1 + data[0] % 3);
    const u32 row = data[1] % 10;
    const u32 set = row == 9 ? 1 : 0;
    // The image starts as far before the input as the row's root array lies in it.
    const u32 at = ovlAreaFixedBase(kPhraseArea), cap = ovlAreaCapacity(kPhraseArea) - cmtRootOffset(9);
    const u32 n = u32(size - 2 < cap ? size - 2 : cap);
    static u32 last = 0;
    std::memset(mem::ptr<void>(at), 0, last);
    std::memcpy(mem::ptr<void>(at), data + 2, n);
    last = n;
    cmtUsePhraseImage(at - cmtRootOffset(row), cmtRootOffset(row) + n);
    CommentaryContext* c = cmtGetContext();
    c->row = s32(row);
    c->phraseSet = s32(set);
    u32 words[16];
    ConditionBitset bits;
    cmtBitsetInit(&bits, 496, words);
    std::memset(words, 0xff, sizeof words);
    bits.noWait = 1;
    cmtRandSeed(1);
    cmtResetSpeech();
    cmtResetSayState();
    for (u32 e = 0; e < kEventCount; ++e) {
        cmtSay(e, &bits, 1);
        cmtDrainSpeech();
    }
    cmtUsePhraseImage(0, 0);
    return 0;
}
