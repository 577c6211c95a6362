// Fuzz target: the sound table reader. The input is a .tx file; every id its
// chunks name, and a few others, are looked up.
#include "sound/sound_bank.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {
volatile u32 gSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const BankView t = bankView(data, u32(size));
    u32 acc = 0;
    for (u32 id : {0u, 1u, 51u, 201u, 400u, 1023u}) {
        BankEntry e;
        if (sdrvFindBankEntry(t, id, &e) >= 0) {
            acc += e.type + e.param[0] + e.param[1] + e.param[2] + e.length;
            if (e.length) acc += e.data[0] + e.data[e.length - 1];
        }
    }
    for (size_t at = 24; at + 4 <= size; at += 4) {
        BankEntry e;
        if (sdrvFindBankEntry(t, rdU32(data + at), &e) >= 0 && e.length) acc += e.data[e.length - 1];
    }
    gSink = acc;
    return 0;
}
