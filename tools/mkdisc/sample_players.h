// The players of the sample database, for content that speaks their names.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace mkdisc {

struct SamplePlayer {
    u16 id;
    std::string name;
    u16 nameCall;    // the player's own name-call index
    u16 aliasCall;   // the alias file's, 0xffff for none
};
std::vector<SamplePlayer> samplePlayers();

}  // namespace mkdisc
