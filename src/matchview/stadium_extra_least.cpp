// The extra slots' motion step until the slots land: each slot record runs
// the stadium's extra-model step.
#include "matchview/extra_slots.h"
#include "stadium/extra_model_step.h"

#include <cstring>

// The record is copied out and back: the slot bytes carry no alignment.
void rtbExtraModelStep(u32 slot) {
    u8* p = mcmExtraSlot(slot);
    if (!p) return;
    ExtraModelSlot s;
    std::memcpy(&s, p, sizeof s);
    rtbExtraModelStepSlot(&s);
    std::memcpy(p, &s, sizeof s);
}
