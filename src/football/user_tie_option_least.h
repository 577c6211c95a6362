// The user data's two-legged tie option as the match information reads it
// (least form: no such option is kept yet).
#pragma once

int dbUserTieOption();   // 1 in game mode 0 offline with the option set
