// The display: vblank at 59.94 Hz from a kernel timer, the shown frame buffer,
// and the vblank sub-interrupt handlers (interrupt 30).
#pragma once

#include "console/kernel.h"
#include "console/types.h"

#include <functional>

enum : int {
    PSP_DISPLAY_PIXEL_FORMAT_565 = 0,
    PSP_DISPLAY_PIXEL_FORMAT_5551 = 1,
    PSP_DISPLAY_PIXEL_FORMAT_4444 = 2,
    PSP_DISPLAY_PIXEL_FORMAT_8888 = 3,
    PSP_DISPLAY_SETBUF_IMMEDIATE = 0,
    PSP_DISPLAY_SETBUF_NEXTFRAME = 1,
    PSP_DISPLAY_MODE_LCD = 0,
    PSP_VBLANK_INT = 30,
};

enum : s32 {
    SCE_DISPLAY_ERROR_POINTER = s32(0x80000103),
    SCE_DISPLAY_ERROR_SIZE = s32(0x80000104),
    SCE_DISPLAY_ERROR_ARGUMENT = s32(0x80000107),
    SCE_KERNEL_ERROR_ILLEGAL_INTRCODE = s32(0x80020065),
    SCE_KERNEL_ERROR_FOUND_HANDLER = s32(0x80020068),
    SCE_KERNEL_ERROR_NOTFOUND_HANDLER = s32(0x80020069),
};

int sceDisplaySetMode(int mode, int width, int height);
int sceDisplayGetMode(int* mode, int* width, int* height);
// sync PSP_DISPLAY_SETBUF_NEXTFRAME: shown from the next vblank. A null address turns the display off.
int sceDisplaySetFrameBuf(void* topaddr, int bufferwidth, int pixelformat, int sync);
// sync PSP_DISPLAY_SETBUF_NEXTFRAME: the buffer shown now; immediate: the latest one set.
int sceDisplayGetFrameBuf(void** topaddr, int* bufferwidth, int* pixelformat, int sync);
int sceDisplayGetVcount();
// The current scan line within the frame, 0..285 (0 at the vblank).
int sceDisplayGetCurrentHcount();
int sceDisplayIsVblank();
float sceDisplayGetFramePerSec();
// Block until the next vblank; the CB forms run the caller's callbacks meanwhile.
int sceDisplayWaitVblankStart();
int sceDisplayWaitVblankStartCB();
int sceDisplayWaitVblankStartMulti(int vblanks);
int sceDisplayWaitVblankStartMultiCB(int vblanks);
// As above, but return at once while in the vertical blank.
int sceDisplayWaitVblank();
int sceDisplayWaitVblankCB();

// Sub-interrupt handlers of the vblank interrupt, called in interrupt context at
// every vblank in slot order, as int handler(int slot, void* arg).
using SceSubIntrHandler = int (*)(int sub, void* arg);
int sceKernelRegisterSubIntrHandler(int intno, int no, void* handler, void* arg);
int sceKernelReleaseSubIntrHandler(int intno, int no);
int sceKernelEnableSubIntr(int intno, int no);
int sceKernelDisableSubIntr(int intno, int no);

// Host side.
namespace display {

inline constexpr int kLines = 286;          // scan lines per frame
inline constexpr int kVisibleLines = 272;
inline constexpr int kSubIntrSlots = 16;

struct Shown {
    u32 addr;  // 0: display off
    int stride;
    int format;
};

// Starts the vblank timer on the running kernel; every display call does it too.
void init();
Shown shown();
u32 vblankCount();
// Microseconds from the display's start to vblank n (59.94 Hz, rounded down).
u64 vblankTime(u64 n);
// Called in interrupt context at every vblank, after the shown buffer has switched.
void addVblankListener(std::function<void()> fn);
void clearVblankListeners();
// The picture as the viewer sees it moves right by this many pixels (left when
// negative); the frame buffers are not touched.
void setPictureShift(int pixels);
int pictureShift();

}  // namespace display
