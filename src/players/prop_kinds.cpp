#include "players/prop_kinds.h"

#include "gfx3d/model_instance.h"
#include "matchview/motion.h"
#include "stadium/props.h"

namespace {

// A figure with its skeleton, from the table's figure entry; the kinds carry no model of their own.
void figure(PropRecord* p) {
    if (p->instance) return;
    p->instance = stsInstFromTable(kPropFigureEntry, 1, 1);
    if (p->instance) stsInstBuildSkeletons(p->instance, nullptr);
}

}  // namespace

void kitPropInit8(PropRecord* p, u32) {
    if (p) figure(p);
}

// The parameter is the actor the figure turns to.
void kitPropInit9(PropRecord* p, u32) {
    if (p) figure(p);
}

void kitPropInit10(PropRecord* p, u32) {
    if (p && p->instance) p->instance->euler = Vec4{0, 0.6f * f32(p->ordinal), 0, 0};
}

void kitPropStep9(PropRecord* p) {
    if (p && p->instance && p->instance->enabled) stsPropAdvance(p, 1);
}

// Pennants turn slowly on their sticks.
void kitPropStep10(PropRecord* p) {
    if (!p || !p->instance || !p->instance->enabled) return;
    p->instance->euler.y += 0.02f * motFrameFactor();
}
