/*
 * Turns a strategy bit into a button number, after replacing bits 8-19 by the default bit of the
 * first record key that holds them.
 */
#include "screens/misc/key_config.h"

namespace {
constexpr int kButtons[28] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14,
                              15, 12, 13, 14, 15, 5, 6, 7, 4, 11, 10, 14, 12};
// The default bit of each key of the record's two rows.
constexpr int kKeyBits[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};
}  // namespace

int ldpStrategyButton(const u8* record, int bit) {
    if (bit < 0 || bit >= 28) return -1;
    // If record[15] holds 12, bit 12 becomes 8 and gives button 0.
    if (record && bit >= 8 && bit <= 19)
        for (int k = 0; k < 16; ++k)
            if (record[15 + k] == bit) {
                bit = kKeyBits[k];
                break;
            }
    return kButtons[bit];
}
