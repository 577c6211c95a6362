// Fuzz target: presentation files of the attract demonstration's playback, as
// the match engine reads a loaded clip; a clip taken is walked shot by shot.
#include "overlays/game/presentation_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::vector<uint8_t> copy(data, data + size);   // exactly the bytes given, so a read past them is caught
    Presentation p{};
    if (!gmoPresentationRead(copy.data(), u32(copy.size()), &p)) return 0;
    if (p.shotCount < 1 || p.shotCount > kPresMaxShots || p.closeMark >= p.length) std::abort();
    for (int i = 0; i < p.shotCount; ++i)
        if (p.shots[i].start >= p.length || (i > 0 && p.shots[i].start <= p.shots[i - 1].start)) std::abort();
    return 0;
}
