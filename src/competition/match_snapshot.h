// The career's snapshot of a finished match and the own player's report,
// built after every career match while the engine is still loaded.
#pragma once

#include "console/types.h"

inline constexpr u32 kSnapshotBytes = 6224;
inline constexpr u32 kSnapshotPlayersAt = 78;
inline constexpr u32 kOwnPlayerHeaderWord = 1800;   // in block A's header
inline constexpr u32 kReportBytes = 88;

u8* mdaSnapshot();    // null while online
u8* mdaSnapshotB();   // the record after it
void mdaClearSnapshot();
// Fills the snapshot, then the report and, in the career with its own
// player's record in block A, the work overlay's three after-match steps.
void mdaBuildMatchSnapshot();
void mdaBuildPlayerReport();
int mdaReportEventFilter(u32 event);
u8 mdaRunnerTieFlag();
