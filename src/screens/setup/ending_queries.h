// The ending sequence's state as the match sound asks it, and the training
// sub-mode stack.
#pragma once

#include "screens/setup/ending.h"
#include "screens/setup/training.h"
