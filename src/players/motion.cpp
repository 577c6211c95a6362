#include "players/motion.h"

namespace {

struct MotionHeader {
    u16 id;
    u8 byte0;     // contact code << 1
    u8 rawClass;  // class << 1
    s16 length;
};

// The motions ball play names; every other motion is of class 0 with contact code 19.
constexpr MotionHeader kHeaders[] = {
    {0, 0 << 1, 0 << 1, 40},      {17, 1 << 1, 2 << 1, 24},    {18, 1 << 1, 2 << 1, 24},
    {41, 2 << 1, 3 << 1, 30},     {47, 0 << 1, 2 << 1, 20},    {48, 0 << 1, 2 << 1, 20},
    {49, 0 << 1, 2 << 1, 20},     {50, 0 << 1, 2 << 1, 20},    {51, 0 << 1, 2 << 1, 20},
    {52, 0 << 1, 2 << 1, 20},     {104, 6 << 1, 4 << 1, 30},   {107, 6 << 1, 4 << 1, 30},
    {111, 6 << 1, 5 << 1, 30},    {264, 11 << 1, 9 << 1, 24},  {265, 11 << 1, 9 << 1, 36},
    {270, 11 << 1, 9 << 1, 30},   {298, 16 << 1, 10 << 1, 30}, {309, 16 << 1, 10 << 1, 30},
    {365, 12 << 1, 11 << 1, 30},  {388, 13 << 1, 11 << 1, 30}, {400, 16 << 1, 12 << 1, 30},
    {447, 14 << 1, 12 << 1, 30},  {454, 16 << 1, 13 << 1, 30}, {478, 0 << 1, 6 << 1, 24},
    {554, 17 << 1, 14 << 1, 30},  {568, 0 << 1, 7 << 1, 40},   {569, 0 << 1, 7 << 1, 40},
    {595, 18 << 1, 15 << 1, 30},  {596, 18 << 1, 15 << 1, 30}, {639, 0 << 1, 8 << 1, 30},
    {641, 0 << 1, 8 << 1, 30},    {670, 7 << 1, 16 << 1, 30},  {682, 8 << 1, 16 << 1, 30},
    {692, 9 << 1, 17 << 1, 30},   {746, 16 << 1, 18 << 1, 30}, {788, 0 << 1, 2 << 1, 30},
    {793, 0 << 1, 7 << 1, 30},    {799, 0 << 1, 6 << 1, 20},   {800, 0 << 1, 6 << 1, 20},
    {817, 4 << 1, 19 << 1, 30},   {819, 0 << 1, 7 << 1, 30},   {825, 16 << 1, 20 << 1, 30},
    {828, 16 << 1, 20 << 1, 30},  {831, 16 << 1, 20 << 1, 30}, {835, 16 << 1, 20 << 1, 30},
    {836, 16 << 1, 20 << 1, 30},  {837, 16 << 1, 20 << 1, 30}, {839, 16 << 1, 20 << 1, 30},
    {840, 16 << 1, 20 << 1, 30},  {841, 16 << 1, 20 << 1, 30}, {845, 16 << 1, 20 << 1, 30},
    {852, 16 << 1, 20 << 1, 30},  {868, 16 << 1, 21 << 1, 30}, {882, 16 << 1, 21 << 1, 30},
    {894, 0 << 1, 1 << 1, 30},    {895, 0 << 1, 1 << 1, 30},   {898, 0 << 1, 1 << 1, 30},
    {899, 0 << 1, 1 << 1, 30},    {900, 0 << 1, 1 << 1, 30},   {901, 0 << 1, 1 << 1, 30},
    {940, 0 << 1, 8 << 1, 30},    {999, 0 << 1, 8 << 1, 30},
};

const MotionHeader* find(u32 motion) {
    for (const MotionHeader& h : kHeaders)
        if (h.id == motion) return &h;
    return nullptr;
}

}  // namespace

u8 motHeaderByte0(u32 motion) {
    const MotionHeader* h = find(motion);
    return h ? h->byte0 : u8(19 << 1);
}

u8 motRawClass(u32 motion) {
    const MotionHeader* h = find(motion);
    return h ? h->rawClass : 0;
}

s32 motBankWord3(u32 motion) {
    const MotionHeader* h = find(motion);
    return h ? h->length : 30;
}

void motInit(MotionController* c) {
    *c = MotionController{};
    c->active = 1;
    c->lookTimer = 128;
}

void motSet(MotionController* c, u32 motion, u32 blendFrames) {
    c->prevMotion = c->motion;
    c->prevFrame = c->frame;
    c->prevVariant = c->variant;
    c->motion = u16(motion);
    c->frame = 0.0f;
    c->blending = blendFrames ? 1 : 0;
    c->blendWeight = 0.0f;
}

void motBlendFromCurrentPose(MotionController* c, u32 frames) {
    c->blending = frames ? 1 : 0;
    c->blendWeight = 0.0f;
}

void motChangeKeepPhase(MotionController* c, u32 motion, s32 frame) {
    c->prevMotion = c->motion;
    c->motion = u16(motion);
    c->frame = f32(frame);
}

void motEndBlend(MotionController* c) {
    c->blending = 0;
    c->blendWeight = 1.0f;
}

#include "match/match_actors.h"
#include "overlays/game/game.h"

void pmdGetJointPos(const MatchActor* a, u32 joint, f32 out[3]) {
    out[0] = a->pos[0];
    out[1] = joint == 16 ? -140.0f : -28.0f;
    out[2] = a->pos[2];
}

int balTouchOnRunCheck(const MatchActor* a, u16 dir) {
    return a->runSpeed > 4096 && gmoAngleDiffCoarse(a->facing, dir) < 33 ? 1 : 0;
}

void pmdSetLookMode(MatchActor* a, u8 mode) { a->controller->lookMode = mode; }
void pmdSetLookTarget(MatchActor* a, u8 target) { a->controller->lookTarget = target; }
