// Fields of an event record as the kick triggers read them, and the small
// helpers their tasks share.
#pragma once

#include "commentary/entry_fields.h"
#include "commentary/queries.h"
#include "commentary/records.h"

#include <initializer_list>

namespace kick {

inline s32 type(const u8* e) { return cmtEntryWord(e, 0); }
inline u8 actor(const u8* e) { return e[4]; }
inline u8 contact(const u8* e) { return e[5]; }
inline u8 flags(const u8* e) { return e[6]; }
inline f32 pointX(const u8* e) { return cmtEntryReal(e, 12); }
inline f32 pointZ(const u8* e) { return cmtEntryReal(e, 20); }
inline s32 control(const u8* e) { return cmtEntryWord(e, 28); }
inline u8 target(const u8* e) { return e[32]; }
inline u8 kickType(const u8* e) { return e[33]; }
inline u16 angle(const u8* e) { return cmtEntryHalf(e, 38); }
// Read as unsigned, a word with its top bit set counts as very large, so isLong is true for it
// rather than false.
inline u32 length(const u8* e) { return u32(cmtEntryWord(e, 40)); }
inline u8 mode(const u8* e) { return e[44] & 15; }
inline bool isLong(const u8* e) { return length(e) >= 40960000u; }

// Kinds are compared for type 1 records only; a record of another type gives false even when byte
// 33 holds a listed value.
inline bool kickOf(const u8* e, std::initializer_list<u8> kinds) {
    if (type(e) != 1) return false;
    for (u8 k : kinds)
        if (kickType(e) == k) return true;
    return false;
}

struct Pos {
    f32 x = 0.0f, z = 0.0f;
};
// The zeros stand if the query writes nothing.
inline Pos pos(u32 actor) {
    Pos p;
    cmqGetActorPitchXZ(&p.x, &p.z, actor);
    return p;
}

inline bool stopFlags() { return cmtGetSituation(4) || cmtGetSituation(5) || cmtGetSituation(6); }

// Team 255 or any other value above 1 is dropped, which keeps the index inside the two counters.
inline void count(s32 (&per)[2], u8 team) {
    if (team < 2) per[team]++;
}

}  // namespace kick
