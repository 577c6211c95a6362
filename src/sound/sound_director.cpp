#include "sound/sound_director.h"

namespace {
SoundDirector gDirector{};
}

SoundDirector* sdirGet() { return &gDirector; }
