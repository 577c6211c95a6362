// Match set-up screens: what the resident layouts ask of them.
#pragma once

#include "console/types.h"

int mstIsLargeLayout();  // 1 while the set-up screens use the large memory layout
