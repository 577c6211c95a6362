// The match engine's goal-net command: a ball in the net pushes the net's
// points around it outward.
#pragma once

#include "console/types.h"

struct GnetCommand;

// A command for a ball at (x, y, z) in game space; null without memory.
GnetCommand* gmoNetShotCommand(f32 x, f32 y, f32 z);
// Queues it on the goal net.
void gmoQueueNetShot(f32 x, f32 y, f32 z);
