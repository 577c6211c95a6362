/*
 * Answers 0 for the stage class, whatever the session's state.
 */
#include "net/session_stage.h"

int sesStageClass() { return 0; }
