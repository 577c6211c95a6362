#include "players/game_title.h"

// Weak: the character data's module answers once it is built.
__attribute__((weak)) const char* gameTitleText(int) { return ""; }
