/*
 * Keeps the load heap word between its setter and getter; the frame tasks are empty and the layout
 * query answers 0.
 */
#include "stadium/stadium_scene.h"

void stsUpdateTask() {}
void stsDrawTaskFirst() {}
void stsDrawTaskStands() {}
void stsDrawTaskLast() {}
void stsEmptyTask() {}

namespace {
int gLoadHeaps = 0;
}
void stsSetLoadHeaps(int heap) { gLoadHeaps = heap; }
int stsGetLoadHeaps() { return gLoadHeaps; }
u32 stsLargeLayout() { return 0; }

void stsSetDefaultTable() {}
void stsSettings(int, int) {}
void stsSetLightSet(u32, int) {}
