// The ending overlay's answers about its award scene that the commentary's
// lines follow: each holds from its moment of the scene on.
#pragma once

#include "console/types.h"

int ndoLineCondA();   // the scene opens
int ndoLineCondB();   // the winners come out
int ndoLineCondC();   // the medals
int ndoLineCondD();   // the closing shot
int ndoLineCondE();   // the visitors take the cup
int ndoLineCondF();   // the lap of honour
int ndoLineCondG();   // the trophy is lifted
int ndoLineCondH();   // the winners gather
int ndoLineValue();   // the winners' side
s32 ndoTeamId();      // the winners' team, as the match information keeps it
