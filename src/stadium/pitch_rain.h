// Whether the stadium scene has rain on the pitch.
#pragma once

int stsIsRainOnPitch();          // 1 when it rains on the pitch
void stsSetRainOnPitch(int on);  // the scene's weather sets it
