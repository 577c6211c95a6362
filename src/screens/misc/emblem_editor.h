// Emblem editor: the selection mask rebuilt after the task pass.
#pragma once

#include "console/types.h"
void emdSelMaskUpdate();
