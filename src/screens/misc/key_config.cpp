#include "screens/misc/key_config.h"

namespace {
constexpr int kDefault[12] = {0, 9, 10, 11, 12, 13, 14, 15, 12, 13, 14, 15};   // functions 8..19
constexpr int kAlt[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};
int defaultOf(int f) { return f >= 8 && f <= 19 ? kDefault[f - 8] : -1; }
}  // namespace

int keyFunctionButton(const u8* record, int function) {
    if (record)
        for (int g = 0; g < 2; ++g)
            for (int p = 0; p < 8; ++p)
                if (record[15 + 8 * g + p] == function) return defaultOf(kAlt[8 * g + p]);
    return defaultOf(function);
}
