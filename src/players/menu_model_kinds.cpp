#include "players/menu_model_kinds.h"

// The menu model display is not built yet: its kinds set nothing up.
void mmsSetupKind4(CharacterRecord*) {}
void mmsRestoreKind4(CharacterRecord*) {}
void mmsSetupKind9(CharacterRecord*) {}
void mmsRestoreKind9(CharacterRecord*) {}
