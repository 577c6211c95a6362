// Model instances in the draw layers.
#pragma once

struct MdiInstance;

void mdiRemoveFromLayer(MdiInstance* instance);
void mdiDestroy(MdiInstance* instance);
