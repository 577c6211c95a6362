#include "overlays/league_common/league_common_session.h"

// Least form: the competition code keeps nothing of a session.
void lcoSessionHook() {}
