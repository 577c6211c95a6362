// The sample models (files 0x10F20-0x10F23: football, pitch, goal frame,
// figure), the texture set they use (0x10F24) and the figure's morph curve
// (0x10F25), all in the common text archive.
#include "disc.h"

#include "model_samples.h"
#include "packed_writer.h"

namespace {

void addModels(mkdisc::Disc& disc) {
    const std::vector<u8> models[] = {mdlw::build(mdlw::football()), mdlw::build(mdlw::pitch()),
                                      mdlw::build(mdlw::goalFrame()), mdlw::build(mdlw::figure())};
    const char* names[] = {"football.mdl", "pitch.mdl", "goal.mdl", "figure.mdl"};
    for (u32 i = 0; i < 4; ++i) disc.add(mkdisc::kCommonText, 0x0F20 + i, packw::packZlib(models[i]), names[i]);
    disc.add(mkdisc::kCommonText, 0x0F24, packw::packZlib(mdlw::modelTextureSet()), "modeltex.bin");
    disc.add(mkdisc::kCommonText, 0x0F25, packw::packZlib(mdlw::figureMorphCurve()), "figure_morph.crv");
}

}  // namespace

MKDISC_CONTENT(models, addModels);
