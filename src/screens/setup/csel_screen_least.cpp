// Least forms until the side select lands: the screen closes at once.
#include "screens/setup/csel_screen.h"

int cselScreenStep() { return 1; }
void cselSetSubModeFlag(int) {}

#include "football/strategy_keys.h"

unsigned char* cselStrategyKeyRecord(int user) {
    static unsigned char records[8][kStrategyKeyRecordSize];
    static bool filled = false;
    if (!filled) {
        for (int u = 0; u < 8; ++u)
            for (int i = 0; i < kStrategyKeyRecordSize; ++i) records[u][i] = mtdStrategyKeyRecord(u, 1)[i];
        filled = true;
    }
    return records[user >= 0 && user < 8 ? user : 0];
}
