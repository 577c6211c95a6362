// Text decoder: keyword tables and inline handlers.
#pragma once

#include "console/types.h"
void tdecInitInline();
