#include "football/db_key.h"

#include <cstring>

namespace {
constexpr int kNameUnits = 9;   // 18 bytes each, so both names stay inside the key

// Names end at their first zero; what follows it is not part of the text.
bool sameName(const u8* a, const u8* b) {
    for (int i = 0; i < kNameUnits; ++i) {
        const u16 x = u16(a[2 * i] | a[2 * i + 1] << 8), y = u16(b[2 * i] | b[2 * i + 1] << 8);
        if (x != y) return false;
        if (x == 0) return true;
    }
    return true;
}
}  // namespace

int dbKeyEquals(const u8* a, const u8* b) {
    if (!a || !b) return 0;
    if (std::memcmp(a, b, 12) != 0) return 0;
    return sameName(a + 12, b + 12) && sameName(a + 12 + 2 * kNameUnits, b + 12 + 2 * kNameUnits) ? 1 : 0;
}
