// The set-up screens' sub-mode as the match and camera code ask for it.
#pragma once

#include "screens/setup/training.h"
