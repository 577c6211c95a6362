// Temporary: the services start-up and the frame call, gathered in one place
// while their modules land. Landed services are plain includes; a module that
// is still missing is declared here, with a weak stand-in in
// pending_services.cpp while its implementation file is absent. Remove a block
// when its module has landed.
#pragma once

#include "console/ctrl.h"
#include "console/display.h"
#include "console/gu.h"
#include "console/impose.h"
#include "console/kernel.h"
#include "console/power.h"
#include "console/rtc.h"
#include "console/types.h"
#include "console/umd.h"
#include "console/utility.h"
#include "overlays/netlib/netlib.h"
#include "runtime/archive.h"
#include "runtime/debug_led.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"

// ---- game flow
#if __has_include("runtime/flow.h")
#include "runtime/flow.h"
#else
void flowReset();
void flowFrame();
#endif
