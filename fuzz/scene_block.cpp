// Fuzz target: a cut-scene script block. A block that passes the check lists
// as a source that builds back to the same bytes, and every script of it is
// run once on the director with nothing of the match behind it.
#include "support/fuzz_console.h"

#include "matchview/cutscene.h"
#include "matchview/cutscene_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::vector<u32> words((size + 3) / 4 + 1);   // the block is read in words: keep it aligned
    u8* b = reinterpret_cast<u8*>(words.data());
    if (size) std::memcpy(b, data, size);
    EvsBlockInfo info;
    if (!evsCheckBlock(b, u32(size), &info).empty()) return 0;
    const std::string text = evsDisassemble(b, u32(size), nullptr);
    std::vector<u8> back;
    std::string err;
    if (!evsAssemble(text, &back, &err) || back.size() != size || std::memcmp(back.data(), b, size) != 0)
        __builtin_trap();
    fuzz::mapMemory();
    if (!evsInstallBlock(b, u32(size))) __builtin_trap();
    for (u32 i = 0; i < info.count; ++i) {
        evsReset();
        evsRunOnce(evsScriptAt(info.headers[i]));
    }
    evsInstallBuiltinScripts();
    return 0;
}
