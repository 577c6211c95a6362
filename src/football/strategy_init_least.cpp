// Least form until the strategy module lands: the record is cleared.
#include "football/strategy_init.h"

#include "football/strategy_keys.h"

#include <cstring>

void stgRecordInit(u8* record) {
    if (record) std::memset(record, 0, kStrategyKeyRecordSize);
}
