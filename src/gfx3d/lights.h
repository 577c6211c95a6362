// The three light records.
#pragma once

#include "console/types.h"
void lgtClearAll();
