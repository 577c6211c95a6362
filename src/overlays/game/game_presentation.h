// The presentations the engine stages for the commentary around its periods:
// an opening before a period's kick-off and a break after a period. The
// commentary takes one up by setting the sound hook flag to 1; the engine
// ends it by setting 2, and the commentary closes it with 3.
#pragma once

#include "console/types.h"

// 0 when the commentary began a presentation, 1 when its list is over.
int gmoPresentationStep(int step);
// 2 while an opening is staged, 1 while a break is, else 0.
int gmoStagedPresentation();
void gmoStageOpening();
// nextPeriod: the period that follows (0: none); it begins with its start.
void gmoStageBreak(int periodFollows, u8 nextPeriod);
// The break before a shoot-out: event kind 36.
void gmoStageSeriesBreak();
u8 gmoStagingTakeNextPeriod();
// The period's kick-off is taken; 1 when its entry is to wait for the presentation's close.
void gmoStagingKickoff();
int gmoStagingHoldsEntry(u8 actor);
void gmoStagingFrame();
// A frame the engine's own presentation holds play: the commentary speaks over it.
void gmoStagingHeldFrame();
void gmoStagingReset();
// The event kind of the latest presentation: 33 when a period follows, 36 when a
// shoot-out does, 34 otherwise.
int gmoStagedEventKind();
