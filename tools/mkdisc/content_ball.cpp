// The match ball the sample matches play with (ball 9: files 0x10012 and
// 0x10013, the model block and its texture 140).
#include "disc.h"

#include "model_samples.h"
#include "packed_writer.h"

namespace {

void addBall(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, 0x12, packw::packZlib(mdlw::matchBallBlock()), "ball_09.mdl");
    disc.add(mkdisc::kCommonText, 0x13, packw::packZlib(mdlw::matchBallTexture()), "ball_09.tex");
}

}  // namespace

MKDISC_CONTENT(ball, addBall);
