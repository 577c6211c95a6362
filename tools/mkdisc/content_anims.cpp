// The sample animations in the common text archive: the figure's walk cycle
// (0x10F40, per-bone tracks, compressed), its kick (0x10F41, shared keys,
// plain), a camera sweep (0x10F42, keyframe block) and the follow camera's two
// animation libraries (0x1EA00 overlay animations, 0x1EA01 shot sequences).
#include "disc.h"

#include "anim_writer.h"
#include "camlib_writer.h"
#include "packed_writer.h"

namespace {

void addAnims(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, 0x0F40, packw::packZlib(animw::buildSkeletal(animw::figureWalk(), true, true)),
             "figure_walk.ska");
    disc.add(mkdisc::kCommonText, 0x0F41, packw::packZlib(animw::buildSkeletal(animw::figureKick(), false, false)),
             "figure_kick.ska");
    disc.add(mkdisc::kCommonText, 0x0F42, packw::packZlib(animw::buildKeyframe(animw::cameraSweep(), false)),
             "camera_sweep.anm");
    disc.add(mkdisc::kCommonText, 0xEA00, packw::packZlib(camlibw::sampleLibrary0()), "camera_lib0.bin");
    disc.add(mkdisc::kCommonText, 0xEA01, packw::packZlib(camlibw::sampleLibrary1()), "camera_lib1.bin");
}

}  // namespace

MKDISC_CONTENT(anims, addAnims);
