// The match camera's per-frame scene-part presets, which the stadium scene
// installs as the camera's update hook.
#pragma once

void mcmScenePartsFrame();
// The camera's view of the match for a frame.
void mcmHoldBroadcastView();
