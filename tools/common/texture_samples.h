// The sample textures of the disc, shared by mkdisc and the tests: each one's
// input picture (or DXT1 blocks) and the record made of it.
#pragma once

#include "texture_writer.h"

#include <string>
#include <vector>

namespace texw {

struct Sample {
    std::string name;
    int kind = 0;             // 0: an empty slot of the set
    u32 id = 0;
    int extraLevels = 0;
    Picture picture;          // the input of pictures' kinds
    std::vector<u8> blocks;   // the input of DXT1 (level 0 only)
    std::vector<u8> bytes() const;   // the record
};

// The members of the sample texture set, in slot order: every kind and layout
// the engine draws, an empty slot, a member under an id that is already taken
// and one with id 0.
std::vector<Sample> sampleSetMembers();
std::vector<u8> sampleSetFile();
// The single sample texture block: a DXT1 texture.
Sample sampleBlock();

// The ground-shadow texture's id.
inline constexpr u32 kShadowTextureId = 129;

}  // namespace texw
