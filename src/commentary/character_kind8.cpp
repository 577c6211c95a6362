#include "commentary/character_kind8.h"

// The boots display is not built yet: its characters keep every mesh part.
void chrKind8PartSetup(CharacterRecord*, int, int) {}
void chrKind8MaterialSetup(CharacterRecord*) {}
