// The sample textures: one texture set with every kind and layout the engine
// draws (file 0x10F00) and one texture block (file 0x10F01), both in the
// common text archive.
#include "disc.h"

#include "packed_writer.h"
#include "texture_samples.h"

namespace {

constexpr u32 kSetIndex = 0x0F00;
constexpr u32 kBlockIndex = 0x0F01;

void addTextures(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, kSetIndex, packw::packZlib(texw::sampleSetFile()), "textures.bin");
    disc.add(mkdisc::kCommonText, kBlockIndex, packw::packZlib(texw::sampleBlock().bytes()), "texblock.bin");
}

}  // namespace

MKDISC_CONTENT(textures, addTextures);
