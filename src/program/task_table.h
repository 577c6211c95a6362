// The frame's task table: the engines' and subsystems' per-frame passes that
// the task list starts with.
#pragma once

// Gives the task list its two start tables (before tskInit).
void tskInstallStartTables();
