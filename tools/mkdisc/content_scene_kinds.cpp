// The models and textures of the scene's objects that depend on the match's
// teams (files 0x2F200 and 0x2F201 in each language's sound archive).
#include "disc.h"

#include "packed_writer.h"
#include "scene_kind_samples.h"

namespace {

void addSceneKinds(mkdisc::Disc& disc) {
    disc.addCategory(2, skindw::kModelFile & 0xFFFF, packw::packZlib(skindw::modelFile()), "scene_kinds.mdl");
    disc.addCategory(2, skindw::kTextureFile & 0xFFFF, packw::packZlib(skindw::textureFile()), "scene_kinds.tex");
}

}  // namespace

MKDISC_CONTENT(scene_kinds, addSceneKinds);
