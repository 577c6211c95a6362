// Weak stand-ins for services that have not landed yet (see pending_services.h).
// Each block stands while its module's implementation file is absent.
#include "runtime/pending_services.h"

#define QAL_WEAK __attribute__((weak))

#if !__has_include("runtime/flow.cpp")
QAL_WEAK void flowReset() {}
QAL_WEAK void flowFrame() {}
#endif
