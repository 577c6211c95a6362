// The program the front end runs on the console's main thread.
//
// The quit hook: the front end calls appRequestQuit() when the window closes
// or the frame limit is reached (from any thread); the program's loop checks
// appQuitRequested() once a frame and ends in order.
#pragma once

#include <string>

// Runs the program; returns when it ends or a quit was requested: 0, or 1
// when it stopped on a failure it cannot run past (appFailure says which).
int appRunProgram();
std::string appFailure();

void appRequestQuit();
bool appQuitRequested();
