/*
 * Keeps the current ad hoc step, initially 0, and ignores messages.
 */
#include "net/setup_least.h"

namespace {
s32 gStep = 0;
}  // namespace

s32 mod_adhoc_get_step() { return gStep; }
void mod_adhoc_set_step(s32 step) { gStep = step; }
void adhocSetupMessage(u32, const u8*, const u8*) {}
