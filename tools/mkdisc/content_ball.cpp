// The match balls: the sample ball's model block and its texture 140 under
// every ball's pair of files (ball b < 10 at 0x10000 + 2b, the later ones
// at their own pairs), so whichever ball a match set-up draws is there.
#include "disc.h"

#include "model_samples.h"
#include "packed_writer.h"

#include <string>

namespace {

void addBall(mkdisc::Disc& disc) {
    static constexpr u32 kLater[14] = {24, 26, 30, 32, 36, 38, 40, 44, 46, 20, 22, 28, 34, 42};
    const std::vector<u8> block = packw::packZlib(mdlw::matchBallBlock());
    const std::vector<u8> texture = packw::packZlib(mdlw::matchBallTexture());
    for (u32 ball = 0; ball < 24; ++ball) {
        const u32 a = ball < 10 ? 2 * ball : kLater[ball - 10];
        const std::string name = "ball_" + std::to_string(ball);
        disc.add(mkdisc::kCommonText, a, block, name + ".mdl");
        disc.add(mkdisc::kCommonText, a + 1, texture, name + ".tex");
    }
}

}  // namespace

MKDISC_CONTENT(ball, addBall);
