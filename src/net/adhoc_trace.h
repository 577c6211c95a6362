// Trace points of the network code: they do nothing.
#pragma once

inline void adhocDbgTrace(int, const char*, ...) {}
inline void adhocDbgPrint(const char*, ...) {}
