#include "football/team_images.h"

void timgCacheInit() {}
