// A player of the sample match, built by the program from the caches with its
// composed kit, name and number, drawn alone at level 0 from behind: the back
// of the shirt shows the kit's colour, and the name's and number's colours sit
// on it. Beside the players the scene holds the objects that depend on them.
// A player's head seen from the front: his skin, at the alpha his player model
// gives it, lies over the head's own picture. The shirts and pitch ends of the
// scene wear the models the match loads for them and draw, and the match
// kicks off and scores on its usual frames.
#include "support/kit_shades.h"
#include "support/program_rig.h"
#include "../gfx3d/model_test_support.h"

#include "character_samples.h"
#include "console/ctrl.h"
#include "console/log.h"
#include "gfx3d/camera.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "scene_kind_samples.h"
#include "players/character_levels.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "players/shirt_text.h"
#include "stadium/scene_kinds.h"
#include "players/kit_scene_kinds.h"
#include "football/teams.h"
#include "players/model_data_cache.h"
#include "overlays/game/game.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"
#include "football/match_team_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <regex>
#include <vector>

namespace {

// The friendly is looked at this many frames into play (the stadium sweep
// played whole before it); the runs' caps leave its start room to move.
constexpr u32 kPlayFrames = 80, kLookCap = 2600;
u32 gPlayFrames = 0;
// 1 on the frame the friendly has played kPlayFrames frames.
bool lookNow() {
    if (flowGetMode(0) != FLOW_MATCH || gmoFlowGet(0) != 4 || gmoPresentationActive()) return false;
    return ++gPlayFrames == kPlayFrames;
}

struct Rgb {
    f32 r = 0, g = 0, b = 0;
};

Rgb ofShade(kitshades::Rgb c) { return {f32(c.r), f32(c.g), f32(c.b)}; }
Rgb texel(u32 texId, u32 paletteId, int x, int y) { return ofShade(kitshades::texel(texId, paletteId, x, y)); }
Rgb inkOf(u32 texId, u32 paletteId) { return ofShade(kitshades::inkOf(texId, paletteId)); }

Rgb drawn(int x, int y) {
    if (x < 0 || x >= 480 || y < 0 || y >= 272) return {};
    const u16 p = rdU16(mem::ptr<u8>(gfxDrawBufferAddr() + u32(y * 512 + x) * 2));
    return {f32((p & 31) << 3), f32(((p >> 5) & 31) << 3), f32(((p >> 10) & 31) << 3)};
}

// Hue and saturation without brightness: the light scales a colour, not its mix.
f32 mixDistance(Rgb a, Rgb b) {
    const f32 sa = a.r + a.g + a.b + 1, sb = b.r + b.g + b.b + 1;
    return std::fabs(a.r / sa - b.r / sb) + std::fabs(a.g / sa - b.g / sb) + std::fabs(a.b / sa - b.b / sb);
}

struct Seen {
    bool built = false;
    u32 actor = 0;
    int level = -1;
    Rgb shirt, name, number;           // what the textures hold
    Rgb shirtAt;                       // what was drawn at the probe
    u32 namePixels = 0, numberPixels = 0;   // drawn pixels of the name's and number's colour
    u32 covered = 0;
    int kindObjects = -1;
    std::vector<int> kindVariants;
    int shirtModels[2] = {-1, -1};
    f32 background = 0;
};
Seen gSeen;

// The head check: the skin palette's alpha, and the head drawn whole, without
// its skin and with its skin alone, summed over the skin's pixels.
struct Head {
    bool built = false;
    u32 alpha = 0;
    u32 pixels = 0;
    f64 full = 0, without = 0, skin = 0;
};
Head gHead;

using kitshades::torsoJoint;
void worldPoint(const ModelInstance* in, f32 x, f32 y, f32 z, f32 out[3]) { kitshades::torsoPoint(in, x, y, z, out); }

void lookAt(const f32 e[3], const f32 t[3]) { mdltest::ModelRig::lookAt(e[0], e[1], e[2], t[0], t[1], t[2]); }
void project(const f32 p[3], int* sx, int* sy) { mdltest::ModelRig::project(p[0], p[1], p[2], sx, sy); }

// The screen rectangle of a back panel's inner part (a margin of a tenth).
void panelRect(const ModelInstance* in, const chrw::BackPanel& b, int r[4]) {
    r[0] = r[1] = 1 << 20, r[2] = r[3] = -(1 << 20);
    for (f32 fx : {0.1f, 0.9f})
        for (f32 fy : {0.1f, 0.9f}) {
            f32 p[3];
            worldPoint(in, b.x0 + fx * (b.x1 - b.x0), b.y0 + fy * (b.y1 - b.y0), b.z, p);
            int sx, sy;
            project(p, &sx, &sy);
            r[0] = std::min(r[0], sx), r[1] = std::min(r[1], sy), r[2] = std::max(r[2], sx), r[3] = std::max(r[3], sy);
        }
    r[0] = std::max(r[0], 0), r[1] = std::max(r[1], 0), r[2] = std::min(r[2], 479), r[3] = std::min(r[3], 271);
}

// Drawn pixels that stand apart from the lit shirt (shirtAt) the way the ink
// stands apart from the shirt's own colour: the light greys a coloured ink
// on a white shirt, so its mix alone would not tell it from the shirt.
u32 pixelsNear(const int r[4], Rgb ink, Rgb shirt, Rgb shirtAt) {
    const f32 w[3] = {ink.r - shirt.r, ink.g - shirt.g, ink.b - shirt.b};
    const f32 wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    u32 n = 0;
    for (int y = r[1]; y <= r[3]; ++y)
        for (int x = r[0]; x <= r[2]; ++x) {
            const Rgb c = drawn(x, y);
            const f32 d[3] = {c.r - shirtAt.r, c.g - shirtAt.g, c.b - shirtAt.b};
            const f32 dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (c.r + c.g + c.b > 24 && dl > 40 && d[0] * w[0] + d[1] * w[1] + d[2] * w[2] > 0.8f * dl * wl) ++n;
        }
    return n;
}

// One frame of the enabled instances into the display buffer.
void drawFrame() {
    gfxListResetFrame();
    const DisplayListBuffer& b = gfxListBuffer();
    std::memset(mem::ptr<void>(b.frameStart), 0, b.size);
    gfxClearScreen(0);
    gfxFrameStartTask();
    mdiLayer0Task();
    mdiDrawTask();
}

void look() {
    // the scene's objects of the players stand beside them: shirts and pitch ends by side
    gSeen.kindObjects = stsKindObjectCount();
    for (int i = 0; i < gSeen.kindObjects; ++i) gSeen.kindVariants.push_back(stsKindObjectVariant(stsKindObject(i)));
    for (int side = 0; side < 2; ++side) gSeen.shirtModels[side] = chrShirtModelOfTeam(mtdSideTeamId(side));
    CharacterRecord* c = nullptr;
    for (u32 a = 2; a < 23 && !c; ++a) {
        CharacterRecord* t = chrByIndex(a);
        const ModelInstance* in = t ? t->instance.get() : nullptr;
        if (a != 12 && in && in->enabled && chrKitTexEntryOf(t) && in->drawnPart.get() && t->options[0] > 0) c = t;
    }
    if (!c) return;
    gSeen.actor = c->index;
    ModelInstance* in = c->instance.get();
    // nearest level, the others off
    c->view[2] = camGetPitchRatio() + 1e-4f;
    chrSelectLevel(c);
    gSeen.level = c->detailLevel;
    for (int l = 0; l < 4; ++l)
        for (ModelInstance* i = mdiLayerHead(l); i; i = i->next.get())
            if (i != in) i->enabled = 0;
    mdiPoseTask();
    if (!torsoJoint(in)) return;
    gSeen.built = true;

    // the camera a little behind the back, level with the number
    f32 eye[3], target[3];
    worldPoint(in, 0, 0, -7.0f, target);
    worldPoint(in, 0, 0, -90, eye);
    lookAt(eye, target);
    drawFrame();

    const int s = chrKitTexSlotOf(c);
    const u32 n = c->index;
    const chrw::BackPanel& shirt = chrw::kBackPanels[0];
    // a point of the shirt below the number, and its texel of the full kit
    const f32 px = -5.5f, py = 9.0f;
    const f32 u = shirt.u0 + (px - shirt.x0) / (shirt.x1 - shirt.x0) * (shirt.u1 - shirt.u0);
    const f32 v = shirt.v0 + (py - shirt.y0) / (shirt.y1 - shirt.y0) * (shirt.v1 - shirt.v0);
    gSeen.shirt = texel(KIT_TEX_FULL + u32(s), KIT_TEX_EIGHTH_DRAW + u32(s), int(u * 512), int(v * 256));
    gSeen.name = inkOf(kShirtNameTex + n, KIT_PAL_NAME + u32(s));
    gSeen.number = inkOf(kShirtNumberTex + n, KIT_PAL_NUMBER_A + u32(s));

    f32 p[3];
    int sx, sy;
    worldPoint(in, px, py, shirt.z, p);
    project(p, &sx, &sy);
    gSeen.shirtAt = drawn(sx, sy);
    int r[4];
    panelRect(in, chrw::kBackPanels[1], r);
    gSeen.namePixels = pixelsNear(r, gSeen.name, gSeen.shirt, gSeen.shirtAt);
    panelRect(in, chrw::kBackPanels[2], r);
    gSeen.numberPixels = pixelsNear(r, gSeen.number, gSeen.shirt, gSeen.shirtAt);
    panelRect(in, shirt, r);
    gSeen.covered = u32((r[2] - r[0] + 1) * (r[3] - r[1] + 1));
    gSeen.background = drawn(2, 2).r + drawn(2, 2).g + drawn(2, 2).b;
}

// One frame of the enabled instances, as pixels.
std::vector<Rgb> picture() {
    drawFrame();
    std::vector<Rgb> out;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) out.push_back(drawn(x, y));
    return out;
}

// A point of the head, in the space of the body's head joint.
void headPoint(const ModelInstance* in, f32 x, f32 y, f32 z, f32 out[3]) {
    const f32* j = mdlWorkMatrices(in->drawnPart.get()->work.get())[16].m;
    f32 m[3];
    for (int c = 0; c < 3; ++c) m[c] = x * j[c] + y * j[4 + c] + z * j[8 + c] + j[12 + c];
    const Mat4& w = in->world;
    for (int c = 0; c < 3; ++c) out[c] = m[0] * w.m[0][c] + m[1] * w.m[1][c] + m[2] * w.m[2][c] + w.m[3][c];
}

void lookAtHead() {
    CharacterRecord* c = nullptr;
    for (u32 a = 1; a < 23 && !c; ++a) {
        CharacterRecord* t = chrByIndex(a);
        const ModelInstance* in = t ? t->instance.get() : nullptr;
        if (in && in->drawnPart.get() && chrModelDataRef(t->index) && chrModelDataByte(t) == 0x1e) c = t;
    }
    if (!c) return;
    ModelInstance* in = c->instance.get();
    c->view[2] = camGetPitchRatio() + 1e-4f;
    chrSelectLevel(c);
    for (int l = 0; l < 4; ++l)
        for (ModelInstance* i = mdiLayerHead(l); i; i = i->next.get()) i->enabled = i == in ? 1 : 0;
    mdiPoseTask();
    if (!torsoJoint(in)) return;
    TexImage* skinPalette = txmFind(9150 + c->index);
    TexImage* headPalette = txmFind(1450 + chrModelDataRef(c->index)->slot);
    if (!skinPalette || !headPalette) return;
    gHead.alpha = txmClutEntry(skinPalette, 1)[3];
    f32 eye[3], target[3];
    headPoint(in, 0, -5, 0, target);
    headPoint(in, 0, -5, 40, eye);
    lookAt(eye, target);
    // whole; the skin made clear (the head alone); the head's picture black (the skin alone)
    const std::vector<Rgb> full = picture();
    std::vector<u8> kept(96);
    for (int i = 0; i < 96; ++i) kept[size_t(i)] = txmClutEntry(skinPalette, i)[3], txmClutEntry(skinPalette, i)[3] = 0;
    const std::vector<Rgb> without = picture();
    for (int i = 0; i < 96; ++i) txmClutEntry(skinPalette, i)[3] = kept[size_t(i)];
    for (int i = 0; i < 256; ++i) std::memset(txmClutEntry(headPalette, i), 0, 3);
    const std::vector<Rgb> skin = picture();
    for (size_t i = 0; i < full.size(); ++i) {
        // the head's pixels: those its picture's colour changes
        const f32 a = full[i].r + full[i].g + full[i].b, k = skin[i].r + skin[i].g + skin[i].b;
        if (a == k) continue;
        ++gHead.pixels;
        gHead.full += full[i].r + full[i].g + full[i].b;
        gHead.without += without[i].r + without[i].g + without[i].b;
        gHead.skin += skin[i].r + skin[i].g + skin[i].b;
    }
    gHead.built = true;
}

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (!lookNow()) return;
    look();
    lookAtHead();
    sysRequestExit();   // the run ends where it looked
}

TEST(BuiltPlayerPicture, TheBackShowsKitNameAndNumber) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gHead = {};
    gPlayFrames = 0;
    EXPECT_EQ(rig::runProgram(disc, kLookCap, hook), 0);
    ASSERT_TRUE(gSeen.built) << "no outfield player with a composed kit and a number";
    EXPECT_EQ(gSeen.level, 0);
    ASSERT_EQ(gSeen.kindObjects, 4);
    // the shirts' model numbers of the sample's two clubs in a warm match, then dry pitch ends
    EXPECT_EQ(gSeen.kindVariants[0], gSeen.shirtModels[0]);
    EXPECT_EQ(gSeen.kindVariants[1], gSeen.shirtModels[1]);
    EXPECT_EQ(gSeen.kindVariants[2], 0);
    EXPECT_EQ(gSeen.kindVariants[3], 0);
    // the back fills much of the picture
    EXPECT_GT(gSeen.covered, 480u * 272u / 8);
    EXPECT_EQ(gSeen.background, 0.0f);
    // the kit's, the name's and the number's colours differ, so the probes tell them apart
    ASSERT_GT(mixDistance(gSeen.name, gSeen.shirt), 0.15f);
    ASSERT_GT(mixDistance(gSeen.number, gSeen.shirt), 0.15f);
    // the stadium's light darkens the shirt but keeps it nearer the kit than the number
    EXPECT_GT(gSeen.shirtAt.r + gSeen.shirtAt.g + gSeen.shirtAt.b, 48.0f);
    EXPECT_LT(mixDistance(gSeen.shirtAt, gSeen.shirt), 0.25f);
    EXPECT_LT(mixDistance(gSeen.shirtAt, gSeen.shirt) + 0.2f, mixDistance(gSeen.shirtAt, gSeen.number));
    EXPECT_GT(gSeen.numberPixels, 200u);
    EXPECT_GT(gSeen.namePixels, 100u);

    // The skin over the head: 0x1e of alpha, so the head's own picture keeps
    // (255 - 0x1e) / 255 of its light and the skin adds the rest.
    ASSERT_TRUE(gHead.built) << "no player whose model gives his skin 0x1e of alpha";
    EXPECT_EQ(gHead.alpha, 0x1eu);
    EXPECT_GT(gHead.pixels, 400u);
    ASSERT_GT(gHead.without, 0.0);
    EXPECT_GT(gHead.skin, 0.0);
    EXPECT_NEAR((gHead.full - gHead.skin) / gHead.without, (255.0 - 0x1e) / 255.0, 0.04)
        << gHead.full << " " << gHead.without << " " << gHead.skin << " " << gHead.pixels;
}

// The scene's kind objects as the match has them: each one's model the kind's
// list entry of its variant, its textures bound, and how many pixels it
// draws alone from close by.
struct KindSeen {
    int kind = 0, variant = -1;
    bool modelOfVariant = false;
    u32 pixels = 0;
    u32 detailPixels = 0;   // a shirt's: pixels that change when its collar keeps its own picture
};
struct KindsSeen {
    bool looked = false;
    u32 shirtModels = 0, pitchEndModels = 0;
    std::vector<KindSeen> objects;
    bool numberColours = false;
    bool texturesThere = false;
} gKinds;

void lookAtKinds() {
    gKinds.looked = true;
    gKinds.shirtModels = stsObjectKind(37)->modelCount;
    gKinds.pitchEndModels = stsObjectKind(38)->modelCount;
    gKinds.texturesThere = true;
    for (u32 id : {skindw::kNumberTex, skindw::kFrameTex, skindw::kCoverTex, skindw::kFramePalette, skindw::kCoverPalette,
                   skindw::kDetailTex, skindw::kDetailPicture})
        gKinds.texturesThere = gKinds.texturesThere && txmFind(id);
    // the shirts share the number's palette holder: the last made, side 1's,
    // left its number style in entries 0-7
    const u8 style = dbSideKitNumberStyle(1);
    TexImage* holder = txmFind(skindw::kNumberTex);
    TexImage* from = txmFind(skindw::kNumberStyles + (style & 15));
    gKinds.numberColours = holder && from && std::memcmp(txmClutEntry(holder, 1), txmClutEntry(from, 1), 7 * 4) == 0;
    for (int i = 0; i < stsKindObjectCount(); ++i) {
        SceneKindObject* o = stsKindObject(i);
        ModelInstance* in = o->instance.get();
        KindSeen k;
        k.kind = i < 2 ? 37 : 38;
        k.variant = stsKindObjectVariant(o);
        const SceneObjectKind* kind = stsObjectKind(u32(k.kind));
        if (in && kind->models && k.variant >= 0 && u32(k.variant) < kind->modelCount)
            k.modelOfVariant = mem::addrOf(in->parts.get()[0].model.get()) == mem::ptr<const u32>(kind->models)[k.variant];
        if (in) {
            for (int l = 0; l < 4; ++l)
                for (ModelInstance* j = mdiLayerHead(l); j; j = j->next.get()) j->enabled = j == in ? 1 : 0;
            mdiPoseTask();
            // from 500 in front, level with the object's middle
            const f32 x = in->position.x, z = in->position.z, d = z < 0 ? 500.0f : -500.0f;
            mdltest::ModelRig::lookAt(x, -120, z + d, x, -120, z);
            drawFrame();
            std::vector<Rgb> bound;
            for (int y = 0; y < 272; ++y)
                for (int sx = 0; sx < 480; ++sx) {
                    const Rgb c = drawn(sx, y);
                    k.pixels += c.r + c.g + c.b > 24 ? 1 : 0;
                    bound.push_back(c);
                }
            if (k.kind == 37) {
                // the collar drawn with its own picture instead of the scene's detail
                mdiSetTextureAndPalette(in, skindw::kDetailTex, skindw::kDetailTex);
                drawFrame();
                for (int y = 0; y < 272; ++y)
                    for (int sx = 0; sx < 480; ++sx)
                        k.detailPixels += mixDistance(drawn(sx, y), bound[size_t(y * 480 + sx)]) > 0.1f ? 1 : 0;
                mdiSetTextureAndPalette(in, skindw::kDetailTex, skindw::kDetailPicture);
            }
        }
        gKinds.objects.push_back(k);
    }
}

constexpr u32 kFrameCap = 6000;     // well beyond the friendly's first goal

std::string firstLineWith(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& l : log)
        if (l.find(text) != std::string::npos) return l;
    return {};
}

void kindsHook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (lookNow()) lookAtKinds();
    // the run ends once the match's first goal is logged
    if (gPlayFrames >= kPlayFrames && frame % 30 == 0 && !firstLineWith(logCaptured(), "game: goal for").empty())
        sysSetFrameLimit(frame);
}

TEST(BuiltPlayerPicture, TheScenesShirtsAndPitchEndsWearTheirModelsAndTheMatchKeepsItsFrames) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gKinds = {};
    gPlayFrames = 0;
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(rig::runProgram(disc, kFrameCap, kindsHook), 0);
    const std::vector<std::string> log = logCaptured();
    logCapture(false);
    logClearCaptured();
    // kick-off on its frame and a goal that names its minute and scorer, the
    // models loaded in play (the match start waits for the Now-Loading
    // screen's match load step: the kit image sets and the shared team images)
    EXPECT_NE(firstLineWith(log, "game: kick-off").find("to team 68 at 0 - 0 (sound frame 878468)"), std::string::npos)
        << firstLineWith(log, "game: kick-off");
    const std::string goal = firstLineWith(log, "game: goal for");
    EXPECT_TRUE(std::regex_search(goal, std::regex("team 6[89] at \\d+' \\([^)]+\\), [01] - [01]"))) << goal;
    ASSERT_TRUE(gKinds.looked);
    EXPECT_EQ(gKinds.shirtModels, 34u);
    EXPECT_EQ(gKinds.pitchEndModels, 2u);
    EXPECT_TRUE(gKinds.texturesThere);
    EXPECT_TRUE(gKinds.numberColours);
    ASSERT_EQ(gKinds.objects.size(), 4u);
    for (const KindSeen& k : gKinds.objects) {
        EXPECT_TRUE(k.modelOfVariant) << k.kind << " variant " << k.variant;
        EXPECT_GT(k.pixels, 2000u) << k.kind << " variant " << k.variant;
        if (k.kind == 37) {
            EXPECT_GT(k.detailPixels, 1000u) << "the shirt's collar shows the scene's detail";
        }
    }
}

}  // namespace
