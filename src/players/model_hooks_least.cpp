// Least form of the model hooks until the player models keep them: the hook
// is held, and no joint matrix is known.
#include "players/model_hooks.h"

namespace { ChrModelBuiltHook gHook = nullptr; }
void chrSetModelBuiltHook(ChrModelBuiltHook fn) { gHook = fn; }
ChrModelBuiltHook chrModelBuiltHook() { return gHook; }
int pmdGetJointMatrix(u32, u32, f32*) { return 0; }
