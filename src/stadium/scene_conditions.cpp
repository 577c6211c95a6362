#include "stadium/scene_conditions.h"

namespace { SceneConditions gConditions{}; }

SceneConditions* stsConditions() { return &gConditions; }
int stsIsFastDraw() { return gConditions.fastDraw; }
void stsSetFastDraw(int on) { gConditions.fastDraw = on ? 1 : 0; }
