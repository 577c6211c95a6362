// Strategy bits and the buttons a controller's strategy-key record assigns
// to them.
#pragma once

#include "console/types.h"

// The button number shown for a strategy bit (0..27) under a strategy-key
// record (null: the defaults); -1 for a bit outside the table.
int ldpStrategyButton(const u8* record, int bit);
// The inline texts' name for it.
inline int keyFunctionButton(const u8* record, int function) { return ldpStrategyButton(record, function); }
