// The language the text layer resolves for the current settings.
#pragma once

#include "console/types.h"
int langResolve();
