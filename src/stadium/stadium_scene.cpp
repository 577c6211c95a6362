#include "stadium/stadium_scene.h"

void stsUpdateTask() {}
void stsDrawTaskFirst() {}
void stsDrawTaskStands() {}
void stsDrawTaskLast() {}
void stsEmptyTask() {}
