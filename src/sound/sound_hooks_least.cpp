// Least form of the hook slot until the sound director host keeps it.
#include "sound/sound_hooks.h"

namespace {

struct Hooks {
    int registered = 0;
    int flag = 0;
    SndHookFn a = nullptr;
    SndHookFn b = nullptr;
};

Hooks H;

}  // namespace

int sndHookRegister(SndHookFn a, SndHookFn b) {
    if (H.registered) return 0;
    H.flag = 0;
    H.registered = 1;
    H.a = a;
    H.b = b;
    return 1;
}

int sndHookUnregister() {
    if (!H.registered) return 0;
    H.registered = 0;
    H.a = nullptr;
    return 1;
}

int sndCallPendingHook() { return H.a ? H.a() : 0; }

int sndCallHookB() {
    if (H.b) H.b();
    return 1;
}

int sndHookSetFlag(int v) {
    H.flag = v;
    return 1;
}

int sndHookGetFlag() { return H.flag; }
