#include "players/officials.h"

// The officials' list is not built: the first four officials stand.
void aprChooseOfficials(u16, u16, int, int, int, u8* out) {
    if (!out) return;
    for (int i = 0; i < 4; ++i) out[i] = u8(i);
}
