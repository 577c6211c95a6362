#include "players/body_shape.h"

// The body shapes are not built yet: every character keeps the standard build.
void chrUpdateBodyShape(CharacterRecord*) {}
void chrUpdateBodyShapeAll() {}
