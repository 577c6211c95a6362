// Database: the region table handed to the image sets at start-up.
#pragma once

#include "console/types.h"
const void* dbRegionTable();
