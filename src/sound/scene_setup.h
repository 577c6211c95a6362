// The match sound's share of the scene set-up: the stadium scene's conditions
// from the match set-up record.
#pragma once

void msndSceneSetUp();
int msndScenePreset();   // 38: none
