// Goal net mesh.
#pragma once

#include "console/types.h"
void gnetStaticInit();
