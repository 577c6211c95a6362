#include "stadium/scene_conditions.h"

#include "runtime/scene_files.h"

namespace { SceneConditions gConditions{}; }

SceneConditions* stsConditions() { return &gConditions; }
int stsIsFastDraw() { return gConditions.fastDraw; }
void stsSetFastDraw(int on) { gConditions.fastDraw = on ? 1 : 0; }

StsSceneConditions stsSceneConditions() {
    const SceneConditions& c = *stsConditions();
    return StsSceneConditions{c.stadium, c.night, c.cold, c.preset, u8(stsIsFastDraw() ? 1 : 0)};
}
