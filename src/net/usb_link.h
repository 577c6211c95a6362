// USB link.
#pragma once

#include "console/types.h"
void usblFrame();
