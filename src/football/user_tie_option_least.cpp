/*
 * Answers that the tie option is off in every case.
 */
#include "football/user_tie_option_least.h"

int dbUserTieOption() { return 0; }
