// The points display after a match of a multi-console session: up to 21 rows
// of participants with their points and the gain counted up, eight shown.
#pragma once

#include "console/types.h"

inline constexpr int kLpdRows = 21, kLpdVisible = 8;

struct PointsRow {
    s32 icon;
    char name[46];
    char label[13];
    s32 points;
    s32 gain;
};

struct PointsDisplay {
    PointsRow rows[kLpdRows];
    s32 rowCount, visible, stepsPerCall, scrollRequest, scroll, buildStep;
    s32 pointsRecord, scrollBar, contentReady;
    s32 loadStep, frame;
    s32 gainShown[kLpdRows];   // 1 while a row's gain text shows
};

PointsDisplay* lpdState();
int lobbyLeaveStep();
void lobbyAfterMatch();
void lpdSetRows(int kind);
// Gains per ladder member for the next lpdSetRows(3), in place of the one
// gain of the own side's win: members that played on both sides of a match.
void lpdSetMemberGains(const s32* gains, int count);
void lpdLoadStep();
void lpdBuild();
void lpdScrollStep();
int lpdCountUpOwn();
int lpdCountUpAll();
void lpdClose();
// Cell k of the icon texture for an icon value: u, v of its corner.
void lpdIconCell(s32 icon, s32* u, s32* v);
