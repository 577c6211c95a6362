// Least form until the match's kit blocks and shirt names come from the
// players' own data: both sides' kit appearance blocks (side 0 whole kits
// from the kit bank, side 1 a kit built from eight part files) and a shirt
// name for every player, so the kits, numbers and names can be composed.
#pragma once

void chrFillSampleKitBlocks();
