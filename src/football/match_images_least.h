// The team-image state of the football database that the match loading resets
// and releases. Least forms until the team images grow them.
#pragma once

void timgMatchImagesReset();
void timgExtraSetsRelease();
int timgImageSetsRegistered();   // 1 once image sets 2 and 1 are in
