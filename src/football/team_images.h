// Team emblem image cache.
#pragma once

#include "console/types.h"
void timgCacheInit();
