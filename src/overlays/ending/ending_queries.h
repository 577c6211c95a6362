// The ending overlay's crowd and voice queries.
#pragma once

int ndoQueryVoice();    // low byte non-zero: a voice is asked; bit 7: none
int ndoQueryCrowdA();
int ndoQueryCrowdB();
int ndoQueryCrowdC();
