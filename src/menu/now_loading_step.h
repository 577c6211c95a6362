// The now-loading panel sequence before a match (team images, kit image sets,
// shared resources).
#pragma once

// One step per call: 1 when the sequence has finished, else 0.
int mnNowLoadingStep();
