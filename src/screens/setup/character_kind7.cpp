#include "screens/setup/character_kind7.h"

// The set-up screens' characters are not built yet: nothing to bind.
void chrKind7Setup(CharacterRecord*) {}
void chrKind7Restore(CharacterRecord*) {}
