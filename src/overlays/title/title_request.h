// The title overlay's request entry (the team reload of the match loading).
#pragma once

void ttoRequest(int value);
int ttoLastRequest();
