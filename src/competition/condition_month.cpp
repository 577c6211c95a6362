#include "competition/condition_month.h"

u8 mdaConditionMonth() { return 8; }
u8 mdbConditionMonth() { return 8; }
