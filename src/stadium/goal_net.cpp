#include "stadium/goal_net.h"

void gnetStaticInit() {}
