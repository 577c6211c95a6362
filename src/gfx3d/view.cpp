#include "gfx3d/view.h"

namespace {
struct ViewState {
    int width = 480, height = 272;
    f32 nearClip = 50.0f, farClip = 16000.0f;
    f32 fogNear = 0.0f, fogFar = 0.0f;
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
