#include "gfx3d/model_instance.h"

// Instances are not built yet: nothing is in a layer, nothing to free.
void mdiRemoveFromLayer(MdiInstance*) {}
void mdiDestroy(MdiInstance*) {}
