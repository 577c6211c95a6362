// The headless program plays a match with goals; after each goal the follow
// camera films the scorer from the nearest fixed position for the goal scene.
#include "console/types.h"
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Frame {
    f32 sx, sy, h, eye[3], aim[3], focal, depth, framing;
    int speed;
};
struct Scene {
    u32 position;
    f32 pos[3];
    std::vector<Frame> frames;
};

std::vector<Scene> scenes(const std::string& log, std::string* cameraLines, u32* directorActions) {
    std::istringstream in(log);
    std::string line;
    std::vector<Scene> out;
    while (std::getline(in, line)) {
        if (line.rfind("camera:", 0) != 0) continue;
        *cameraLines += line + "\n";
        Scene s{};
        u32 p, subject, n, zoom;
        f32 v;
        Frame f{};
        if (std::sscanf(line.c_str(), "camera: goal scene shot from fixed position %u (%f, %f, %f) on subject %u", &p,
                        &s.pos[0], &s.pos[1], &s.pos[2], &subject) == 5) {
            s.position = p;
            out.push_back(s);
        } else if (!out.empty() &&
                   std::sscanf(line.c_str(),
                               "camera: goal frame %u: screen %f %f height %f speed %d eye %f %f %f aim %f %f %f focal %f "
                               "depth %f framing %f",
                               &n, &f.sx, &f.sy, &f.h, &f.speed, &f.eye[0], &f.eye[1], &f.eye[2], &f.aim[0], &f.aim[1],
                               &f.aim[2], &f.focal, &f.depth, &f.framing) == 14) {
            out.back().frames.push_back(f);
        } else if (std::sscanf(line.c_str(), "camera: director action %u (%f), zoom state %u", &n, &v, &zoom) == 3) {
            ++*directorActions;   // every action the scene's rules run
        }
    }
    return out;
}

TEST(GoalScene, TheFollowCameraFramesTheScorerTheSameWayTwice) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // The friendly road twice, the runs other tests read too; the second asked for first, since the
    // others start with the first and so the two are made side by side.
    std::string camera[2];
    std::vector<Scene> played;
    u32 zoomActions = 0;
    for (int run : {1, 0}) {
        const sharedrun::Run r = sharedrun::friendly(run + 1);
        ASSERT_EQ(r.status, 0) << r.file("out.txt");
        const std::string text = r.log();
        u32 z = 0;
        std::vector<Scene> s = scenes(text, &camera[run], &z);
        if (run == 0) {
            played = s, zoomActions = z;
            // the log names each scene's scripts, subjects and positions: kick-off, goal and full time
            const size_t kick = text.find("game: kick-off to team "), goal = text.find("game: goal for team "),
                         end = text.find("game: full time: ");
            ASSERT_NE(end, std::string::npos);
            // the match start sequence hands over to the match before its first kick-off
            const size_t loaded = text.find("match: loading done, the match begins");
            EXPECT_LT(loaded, kick);
            EXPECT_NE(text.find("camera: presentation shot ", kick), std::string::npos);
            EXPECT_NE(text.find("camera: goal scene enters ComnSCZAE_Normal on subject ", goal), std::string::npos);
            EXPECT_NE(text.find("camera: goal shot 1: ComnSCZAE_Normal -> ComnZAE_", goal), std::string::npos);
            const size_t up = text.find("camera: time-up shot 1: TmupTSC_Sel00 -> Comn", end);
            ASSERT_NE(up, std::string::npos);
            EXPECT_NE(text.find(", subject ", up), std::string::npos);
            EXPECT_NE(text.find(", position ", up), std::string::npos);
        }
    }
    EXPECT_EQ(camera[0], camera[1]);
    ASSERT_FALSE(played.empty()) << camera[0];
    EXPECT_NE(camera[0].find("camera: library 1 registered"), std::string::npos);
    EXPECT_GT(zoomActions, 0u);   // the shot's director rules act
    for (const Scene& s : played) {
        ASSERT_GT(s.frames.size(), 60u);
        u32 inside = 0;
        f32 runHeight = 0.0f;
        for (const Frame& f : s.frames) {
            if (std::fabs(f.sx) <= 240.0f && std::fabs(f.sy) <= 136.0f) ++inside;
            // the eye stays on the ray from its fixed position toward the aim (39 and 40 run along the touch lines)
            if (s.position != 39 && s.position != 40) {
                f32 d[3], e[3];
                for (int i = 0; i < 3; ++i) d[i] = f.aim[i] - s.pos[i], e[i] = f.eye[i] - s.pos[i];
                const f32 cx = d[1] * e[2] - d[2] * e[1], cy = d[2] * e[0] - d[0] * e[2], cz = d[0] * e[1] - d[1] * e[0];
                const f32 dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                EXPECT_LT(std::sqrt(cx * cx + cy * cy + cz * cz) / dl, 1.0f);
                EXPECT_GE(d[0] * e[0] + d[1] * e[1] + d[2] * e[2], 0.0f);
            }
            // the lens keeps the framing: focal = 1031.25 x depth / framing
            const f32 want = 1031.25f * f.depth / f.framing;
            EXPECT_NEAR(f.focal, want, 0.01f * want);
            if (f.speed > 0) {
                if (runHeight == 0.0f) runHeight = f.h;
                EXPECT_NEAR(f.h, runHeight, 0.15f * runHeight);
            }
        }
        EXPECT_GE(inside * 10, u32(s.frames.size()) * 9);
    }
}

}  // namespace
