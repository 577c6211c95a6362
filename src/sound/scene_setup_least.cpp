// Least form of the scene set-up until the match sound director lands: the
// conditions from the set-up record, variant 1 and the preset "none".
#include "sound/scene_setup.h"

#include "runtime/sys_utils.h"
#include "screens/setup/setup_flow.h"
#include "stadium/scene_conditions.h"

int msndScenePreset() { return 38; }

void msndSceneSetUp() {
    const MatchSetup* s = mstSetup();
    stsSetFastDraw(sysIsNetSession() ? 1 : 0);
    stsSetConditions(s->stadium, 0, s->night ? 1 : 0, s->winter ? 1 : 0);
    stsSetSceneVariant(1);
    stsSetScenePreset(msndScenePreset());
}
