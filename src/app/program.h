// The program the front end runs on the console's main thread.
//
// The quit hook: the front end calls appRequestQuit() when the window closes
// or the frame limit is reached (from any thread); the program's loop checks
// appQuitRequested() once a frame and ends in order.
#pragma once

// Runs the program; returns when it ends or a quit was requested.
void appRunProgram();

void appRequestQuit();
bool appQuitRequested();
