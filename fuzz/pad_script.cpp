// Fuzz target: the pad-script parser. A script that parses gives inputs for
// any frame; one that does not gives a message of printable text only.
#include "app/pad_script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PadScript s;
    std::string err;
    if (padScriptParse(text, "fuzz.pad", s, err)) {
        volatile u32 acc = 0;
        for (u32 frame : {0u, 1u, 2u, 60u, 1000u, 0xFFFFFFFFu}) {
            PadInput in = s.inputFor(frame);
            acc = acc + in.buttons + in.x + in.y;
        }
        for (const PadScriptLine& l : s.lines)
            if (l.first == 0 || l.last < l.first) __builtin_trap();
    } else {
        if (err.rfind("fuzz.pad:", 0) != 0) __builtin_trap();
        for (unsigned char c : err)
            if (c < 0x20 || c >= 0x7F) __builtin_trap();
    }
    return 0;
}
