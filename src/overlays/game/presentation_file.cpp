/*
 * Checks and unpacks a presentation file: the header is validated first, then the shots are
 * decoded one by one into a local copy, which reaches the caller only once every one has passed.
 */
#include "overlays/game/presentation_file.h"

#include <cstring>

namespace {

u16 get16(const u8* p) { return u16(p[0] | p[1] << 8); }

}  // namespace

int gmoPresentationRead(const void* data, u32 size, Presentation* out) {
    const auto* p = static_cast<const u8*>(data);
    if (!p || !out || size < kPresHeaderBytes || std::memcmp(p, "QPRS", 4) != 0 || get16(p + 4) != 1) return 0;
    Presentation r{};
    r.shotCount = get16(p + 6);
    r.length = get16(p + 8);
    r.closeMark = get16(p + 10);
    if (r.shotCount < 1 || r.shotCount > kPresMaxShots) return 0;
    // The shot count is already bounded here, so at most 16 + 8 * 16 = 144 bytes are required;
    // longer input is accepted and its tail ignored.
    if (size < kPresHeaderBytes + kPresShotBytes * r.shotCount) return 0;
    if (r.length < 1 || r.length > kPresMaxLength || r.closeMark >= r.length) return 0;
    for (int i = 0; i < r.shotCount; ++i) {
        const u8* s = p + kPresHeaderBytes + kPresShotBytes * u32(i);
        PresShot& shot = r.shots[i];
        shot = {get16(s), s[2], s[3], s16(get16(s + 4)), s16(get16(s + 6))};
        if (shot.start >= r.length || shot.camera >= kPresCameraKinds || shot.subject >= kPresSubjects) return 0;
        if (i > 0 && shot.start <= r.shots[i - 1].start) return 0;
    }
    *out = r;
    return 1;
}
