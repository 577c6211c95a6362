// The condition sets handed to cmtSay, recorded in order.
#pragma once

#include "commentary/engine.h"

#include <algorithm>
#include <vector>

namespace said {

// Unpacks each traced set into a list of its set bits and appends it to one global log, which
// nothing here clears, so a test that counts entries has to empty gSaid itself.
struct Said {
    u32 event;
    std::vector<s32> bits;
    int said;
};
inline std::vector<Said> gSaid;

inline void trace(u32 event, const ConditionBitset* set, int r) {
    Said s{event, {}, r};
    for (s32 b = 0; b < set->size; ++b)
        if (cmtBitsetTest(set, b)) s.bits.push_back(b);
    gSaid.push_back(s);
}

inline bool has(const Said& s, s32 bit) { return std::find(s.bits.begin(), s.bits.end(), bit) != s.bits.end(); }

inline std::vector<u32> events() {
    std::vector<u32> out;
    for (const Said& s : gSaid) out.push_back(s.event);
    return out;
}

}  // namespace said
