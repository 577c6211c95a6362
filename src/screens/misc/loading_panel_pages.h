// The resident loading panels: the match info panel, the squad lists and the
// formation panels of both sides.
#pragma once

#include "console/types.h"

void ldpInfoEnter(int value);
int ldpInfoPoll();
void ldpInfoLeave();
void ldpInfoSetOpacity(int a);
void ldpInfoFront();

void ldpSquadEnter(int value);
void ldpSquadEnter1(int value);
int ldpSquadPoll();
void ldpSquadLeave();

void ldpFormEnter(int value);
void ldpFormEnter1(int value);
int ldpFormPoll();
void ldpFormLeave();
void ldpFormSetOpacity(int a);
void ldpFormFront();
