// Fuzz target: walks of arbitrary bytes with the text decoder, with the inline
// replacement handlers registered, as every text consumer walks a string.
#include "gfx2d/text_decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The decoder's neighbours, reduced to what a walk needs.
__attribute__((weak)) int fontIdByName(const char*) { return 0; }
__attribute__((weak)) u32 cfgGet(int) { return 5; }
__attribute__((weak)) const u8* mtdStrategyKeyRecord(int, int) {
    static u8 rec[36] = {};
    return rec;
}
__attribute__((weak)) int keyFunctionButton(const u8*, int f) { return f & 15; }
__attribute__((weak)) void unxSetTextTeam(int) {}
__attribute__((weak)) int unxGetTextTeam() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        tdecInitInline();
        ready = true;
    }
    std::vector<char> text(data, data + size);
    text.push_back(0);
    tdecResetState();
    size_t at = 0;
    for (;;) {
        tdecNext(text.data() + at);
        const TextCharState& s = gTextCharState;
        if (s.srcLen == 0) __builtin_trap();   // a walk must advance
        if (!s.printable && s.kind == TDEC_END) break;
        at += s.srcLen;
        if (at > size) __builtin_trap();       // never past the terminator
        if (!s.printable && s.kind == TDEC_INLINE)
            for (int i = 0; i < s.outLen; ++i) (void)*(volatile const char*)(s.replacement + i);
    }
    return 0;
}
