// The Now-Loading screens that cover a mode's loads: the main screen with its
// backdrop or picture, spinner and paged loading panels; the pulsing icon;
// the letter box. All three are tasks of list 0.
#pragma once

#include "console/types.h"

struct LayoutInst;
struct LayoutAttach;
struct SpriteList;
struct Sprite;
struct MnTask;

inline constexpr u32 kMnNowLoadingLayout = 0x1003e, kMnCinescoLayout = 0x10044;
inline constexpr s32 kMnNowLoadingCopy = 29999, kMnNowLoadingPanelPic = 20723;
inline constexpr u32 kMnNowLoadingPanelSlot = 322;
inline constexpr u32 kMnNowLoadingIconTex = 20049, kMnNowLoadingIconTexA = 20006, kMnNowLoadingSpinnerTex = 20053;

struct MnNowLoadingWork {
    s32 requestedPic;   // 1 none
    s32 shownPic;
    s32 panelPic;
    s32 panelFile;      // language texture slot once requested
    s32 panelInUse;
    s32 countdown;
    s8 changes;
    s32 page;
    s32 state;
    s32 requested;
    s32 step;
    s32 layoutId;
    LayoutInst* inst[2];
    LayoutAttach* text;
    s32 panels;
    SpriteList* spinList;
    Sprite* spinner;
    SpriteList* backList;
    Sprite* back;
    s32 speed;          // 0 counts as 32
    s32 alpha;
    s32 panelStep;
    s32 wait;
    u8 level;           // page fade level
    s32 mode;           // 1 picture mode, 0 plain
    u8 flags;           // bit 0 open, 1 close, 2 end the task, 3 no layouts and spinner
};

int mnNowloadingMainInit();
int mnNowLoadingOpen(int speed);
int mnNowLoadingOpenArg(int speed, s32 picture);
int mnNowLoadingClose(int speed);
int mnNowLoadingGetStat();       // 0 fully shown, 1 closed with a clear fade, 2 otherwise
int mnNowLoadingIsActive();
int mnNowLoadingIsShown();
int mnNowLoadingIsClosed();
int mnNowLoadingIsNotClosing();
void mnNowLoadingSetSpeed(int n);
void mnNowLoadingSetPicture(s32 id);
void mnNowLoadingSetSpinnerShown(int on);
int mnNowLoadingUsePanelPicture();
int mnNowLoadingSetPanels();
int mnNowLoadingSetPanelsArg(int ignored);
void mnNowLoadingTerm();

// Settable words of mode code: the fade-out flag, the build without layouts
// and spinner (flags bit 3), and the set-up's page kind (2 chooses page 7).
void mnNowLoadingSetFadeOut(int on);
void mnNowLoadingSetBare(int on);
void mnNowLoadingSetPageKind(int kind);

const MnNowLoadingWork& mnNowLoadingWork();
f32 mnNowLoadingSpinAngle();   // the spinner's rotation z

// The icon.
struct MnNowLoadingIconWork {
    s32 phase;
    SpriteList* list;
    Sprite* sprites[4];
    s32 layer;
    f32 offset[2];
    u8 flags;   // bit 0 stop requested, bit 1 layer pending
    f32 pulse;
};
void mnNowLoadingIconStart();
void mnNowLoadingIconSet(int layer);
void mnNowLoadingIconStop();
void mnNowLoadingIconSetVisible(int visible);   // the install hides it while its dialog is up
const MnNowLoadingIconWork* mnNowLoadingIconWork();

// The letter box.
int mnNowLoadingCinescoStart();
int mnNowLoadingCinescoStop();
f32 mnNowLoadingCinescoProgress();
const MnTask* mnNowLoadingCinescoTask();

// Load steps run while the screen is up.
int mnNowLoadingMatchLoadStep();
int mnKitImageLoadStep();

void mnNowLoadingForget();   // program start: nothing of an earlier run is held
void mnNowLoadingPartsForget();
// The menu's pictures are going: the spinner lets go of its picture and takes
// it again once they are back.
void mnNowLoadingForgetPictures();
