/*
 * Does nothing and reports ready at once, so no caller waits.
 */
#include "football/match_images_least.h"

void timgMatchImagesReset() {}
void timgExtraSetsRelease() {}
int timgImageSetsRegistered() { return 1; }
