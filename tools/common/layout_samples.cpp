#include "layout_samples.h"

#include "layout_writer.h"

namespace lytw {

namespace {

Part tinted(Part p, u8 r, u8 g, u8 b, u8 a = 128) {
    p.colour[0] = r;
    p.colour[1] = g;
    p.colour[2] = b;
    p.colour[3] = a;
    return p;
}

}  // namespace

std::vector<u8> sampleTitleLayout() {
    Layout l;
    l.textures = {"title_back"};
    // A faint band of light sweeps across the backdrop over three scenes.
    for (int i = 0; i < 3; ++i) {
        Scene s;
        s.z = 100;
        s.parts.push_back(quad(0, -240, -136, 480, 272));
        s.parts.push_back(tinted(quad(0, -200 + 140 * i, -136, 60, 272, 0, 0, 1024, 4096), 128, 124, 110, 20));
        s.parts.back().z = -1;
        l.scenes.push_back(s);
    }
    l.anims.push_back({0, {{0, 9}, {1, 9}, {2, 9}}});   // a 27-frame sweep, out of step with 60-frame shots
    return layoutFile(l);
}

std::vector<u8> sampleMenuLayout() {
    Layout l;
    l.textures = {"mn_parts", "title_back"};
    l.fonts = {"vqm"};
    Scene a;
    a.z = 50;
    a.parts.push_back(tinted(quad(1, -160, -100, 320, 200), 128, 128, 128));
    a.parts.push_back(tinted(quad(0, -150, -60, 300, 100, 256, 256, 1792, 1792), 40, 80, 128));
    a.parts.back().z = -1;
    a.texts.push_back({0, 1, -150 * 16, -95 * 16, 0, 300 * 16, 24 * 16, 1, 0, kMenuTitleBox, 0x02A00000, });
    a.texts.push_back({0, 1, -150 * 16, 60 * 16, 0, 300 * 16, 24 * 16, 0, 0, kMenuLineBox, 0x02A00001});
    a.anchors.push_back({kMenuIconAnchor, 60 * 16, -40 * 16, -2, 64 * 16, 64 * 16});
    a.anchors.push_back({kMenuSideAnchor, -120 * 16, -40 * 16, -2, 32 * 16, 32 * 16});
    Scene b = a;
    b.parts[1] = tinted(quad(0, -150, -60, 300, 100, 256, 256, 1792, 1792), 128, 40, 40);
    b.parts[1].z = -1;
    b.texts.pop_back();
    b.anchors.pop_back();
    b.anchors[0].x = 80 * 16;
    l.scenes = {a, b};
    l.anims.push_back({1, {{0, 4}, {1, 4}, {0, 4}}});
    l.anims.push_back({0, {{0, 4}, {1, 4}, {0, 4}}});
    return layoutFile(l);
}

const char* sampleLayoutGroupText() {
    return "# two panels of the menu texture\n"
           "layout\n"
           "texture mn_parts\n"
           "scene 0 0 40\n"
           "quad 0 -100 -50 200 100\n"
           "anchor 7 -90 -40 32 32\n"
           "anim 0 0:6\n"
           "end\n"
           "layout\n"
           "texture mn_parts\n"
           "font vqm\n"
           "scene 0 0 40\n"
           "quad 0 -60 -20 120 40 0 0 2048 2048\n"
           "text 3 0 -50 -10 100 20 0x02A00000\n"
           "scene 8 0 40\n"
           "quad 0 -60 -20 120 40 2048 0 4096 2048\n"
           "anim 1 0:3 1:3\n"
           "end\n";
}

std::vector<u8> sampleLayoutGroup() { return layoutGroupFromText(sampleLayoutGroupText(), nullptr); }

std::vector<u8> sampleSpriteAnim() {
    SprAnimSpec s;
    s.textures = {"mn_parts"};
    SprAnim a;
    SprKey k0;
    k0.x = -16 * 16;
    k0.y = -16 * 16;
    k0.z = 10;
    k0.w = 32 * 16;
    k0.h = 32 * 16;
    const s16 uv[4][2] = {{0, 0}, {1024, 0}, {0, 1024}, {1024, 1024}};
    for (int c = 0; c < 4; ++c) {
        k0.uv[c][0] = uv[c][0];
        k0.uv[c][1] = uv[c][1];
        for (int j = 0; j < 4; ++j) k0.colours[c][j] = 255;
    }
    SprKey k1 = k0;
    k1.x = 0;
    for (int c = 0; c < 4; ++c) k1.colours[c][1] = u8(60 * c);
    SprKey k2 = k0;
    k2.w = 48 * 16;
    a.keys[0] = {k0};
    a.keys[1] = {k1};
    a.keys[2] = {k2};
    s.anims = {a};
    return spriteAnimFile(s);
}

}  // namespace lytw
