// The ending overlay's answers about its scene that the commentary's lines follow.
#pragma once

#include "console/types.h"

int ndoLineCondA();
int ndoLineCondB();
int ndoLineCondC();
int ndoLineCondD();
int ndoLineCondE();
int ndoLineCondF();
int ndoLineCondG();
int ndoLineCondH();
int ndoLineValue();
s32 ndoTeamId();
