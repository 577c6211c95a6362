#include "gfx3d/view.h"

namespace {
struct ViewState {
    int width = 480, height = 272;
    f32 nearClip = 50.0f, farClip = 16000.0f;
    f32 fogNear = 0.0f, fogFar = 0.0f;
    int fogLevel = 0;
    f32 fogColor[3] = {};
    f32 view[16] = {};
};
ViewState gView;
}  // namespace

void vwInit() { gView = ViewState{}; }
void vwSetScreenSize(int width, int height) {
    gView.width = width;
    gView.height = height;
}
void vwSetFarClip(f32 far) { gView.farClip = far; }
void vwSetFogRange(f32 near, f32 far) {
    gView.fogNear = near;
    gView.fogFar = far;
}
f32 vwGetNearClip() { return gView.nearClip; }
f32 vwGetFarClip() { return gView.farClip; }
int vwGetScreenWidth() { return gView.width; }
int vwGetScreenHeight() { return gView.height; }

void vwSetFogLevel(int level) { gView.fogLevel = level & 0xff; }
void vwSetFogColor(f32 r, f32 g, f32 b) {
    gView.fogColor[0] = r;
    gView.fogColor[1] = g;
    gView.fogColor[2] = b;
}
int vwGetFogLevel() { return gView.fogLevel; }
f32 vwGetFogNear() { return gView.fogNear; }
f32 vwGetFogFar() { return gView.fogFar; }
void vwGetFogColor(f32* rgb) {
    for (int i = 0; i < 3; ++i) rgb[i] = gView.fogColor[i];
}
void vwSetViewMatrix(const f32* m) {
    for (int i = 0; i < 16; ++i) gView.view[i] = m[i];
}
const f32* vwGetViewMatrix() { return gView.view; }
