// The network library's pause entry: in an online match START asks the
// library, which pauses both consoles together.
#pragma once

int nloPauseRequest(int pad);
