// Sound output: stream players and their per-frame servers.
#pragma once

#include "console/types.h"
void soutInit();
void soutTerm();
void soutFrame();
