// Whether block A's saved commentary memory may be used (least form until the
// career marks it): it may whenever the block is there.
#pragma once

int mdaMemoryStale();   // non-zero: do not use the saved memory
