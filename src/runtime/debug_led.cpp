#include "runtime/debug_led.h"

namespace {

u32 gLedWord = 0;
u8 gLedPort = 0;  // the output port has eight lines

}  // namespace

void dbgSetLed(u32 bits) {
    gLedWord = bits;
    gLedPort = static_cast<u8>(bits & 0xFF);
}

u32 dbgGetLed() { return gLedWord; }

u8 dbgLedPort() { return gLedPort; }
