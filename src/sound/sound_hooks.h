// The match-sound hook slot: the commentary's frame and stop hooks, which the
// match host's frame step runs.
#pragma once

using SndHookFn = int (*)();

int sndHookRegister(SndHookFn hookA, SndHookFn hookB);   // 1, or 0 while registered
int sndHookUnregister();                                 // 1, or 0 when none
int sndCallPendingHook();                                // hook A's result, 0 without one
int sndCallHookB();
int sndHookSetFlag(int v);
int sndHookGetFlag();
