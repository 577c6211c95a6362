// Hands the ending phase to the ending overlay when it is 8.
#pragma once

void mstEndingNotify();
