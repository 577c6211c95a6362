// The crowd sound data of the game mode, set up as the match loading begins.
#pragma once

void msndSetupForMode();
