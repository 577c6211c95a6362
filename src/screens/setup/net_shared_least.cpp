#include "screens/setup/net_shared.h"

// Least form: nobody has shared an id yet.
namespace {
u8 gShared[256] = {};
}
u8* mstNetShared() { return gShared; }
