#include "screens/misc/emblem_editor.h"

void emdSelMaskUpdate() {}
