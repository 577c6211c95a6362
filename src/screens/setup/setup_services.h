// The set-up flow's services that the options screens call: header, help,
// button guide, background, the scene handles (status icons and parts of the
// scene toolkit), the confirmation window, the leave to the main menu and
// the options resources. Least forms until the set-up screens land: each does
// the visible part of its job and records what it was asked.
#pragma once

#include "console/types.h"

struct S1oObj;

void mstHeaderSet(s32 titleMsg);
void mstHelpSet(u32 kind);   // 0 no text, 1 shown, 2 freed, else the scene's text of the kind (a message id)
void mstGuidePreset(int preset);         // 40 none; the same preset again does nothing
int mstGuidePresetNow();
void mstBackSet(int kind);               // 0..11, 3 becomes 2
void mstBackClear();
// The title picture's variant (0-3) changes behind the transition, then the
// background `kind`; 1 when done (at once for a new variant outside 0-3).
int mstTitleChangeStep(int oldVariant, int newVariant, int kind);
int mstBackKind();                       // 0 none
// What the current background holds: its layout part (0 or 1), its sprites.
int mstBackPartCount();
int mstBackSpriteCount();

#include "screens/setup/scene_table.h"

// The confirmation: 0 for the first choice ("yes"), 1 for the second or a
// cancel, -1 while it runs. The window opens on the first call.
int mstConfirmStep(int pad, int kind);
void mstConfirmClear();
inline void mstConfirmDelete() { mstConfirmClear(); }
int mstConfirmIsOpen();

void mstLeaveToMenu();
void mstOptionsResFree();
int mstOptionsScreenStep();

// Resources of the set-up options screens.
inline constexpr u32 kMstOptionsMsgSlot = 20;
inline constexpr u32 kMstOptionsTexSlot = 146;
inline constexpr u32 kMstKeyLayout = 0x1046c, kMstSoundLayout = 0x10470, kMstScreenPosLayout = 0x1046f;
inline constexpr u32 kMstMenuLayoutGroup = 0x10478;   // members 4 (screen position) and 5 (sound)
inline constexpr u32 kMstHeaderLayout = 0x10043;
inline constexpr u32 mstGroupMember(int member) { return u32(member) << 24 | (kMstMenuLayoutGroup & 0xffffff); }

// Messages of the confirmation window.
inline constexpr u32 kMstConfirmMsg = 0x60040, kMstConfirmYesMsg = 0x60041, kMstConfirmNoMsg = 0x60042;
