// The sample phrase set's match lines and the events that say them.
#pragma once

#include "phrase_writer.h"

#include <utility>
#include <vector>

namespace phw {

inline constexpr u32 kNoLine = ~0u;   // an event that says nothing when none of its bits is set

struct EventLines {
    u32 event;
    std::vector<std::pair<s32, u32>> branches;   // condition bit, line
    u32 otherwise;                               // the line of a set with none of the bits, or kNoLine
    bool named;                                  // goal lines: the scorer's name leads every line
    bool urgent = false;                         // said at once, even while the commentator speaks
    u8 chance = 100;                             // per cent of the chances to speak that it takes
};
const std::vector<EventLines>& eventLines();

}  // namespace phw
