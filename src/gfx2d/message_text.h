// Message texts by message id from the loaded message tables.
#pragma once

#include "console/types.h"

const char* msgGetText(u32 id);        // UTF-8, or null when no loaded table has the id
const char* msgGetTextMapped(u32 id);  // after the message substitution table
