// The window front end: SDL2 on the host's main thread, the console on a
// thread of its own.
#pragma once

#include "app/frontend.h"

#include <string>

bool appWindowAvailable();

// Opens the window, runs feConsoleMain on a second host thread and shows its
// pictures until the program ends or the window is closed. Returns false with
// `error` when no window could be opened (the console is not started then).
bool appRunWindow(FrontEnd& fe, std::string& error);
