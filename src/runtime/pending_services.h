// The services start-up and the frame call, gathered in one place. Every one of
// them has landed; new code includes the service's own header instead.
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
#include "runtime/flow.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
