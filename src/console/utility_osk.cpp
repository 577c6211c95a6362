/*
 * Runs an on-screen keyboard that edits the caller's text buffer in place, driven by newly pressed
 * buttons. InitStart trims the text, the first GetStatus report makes the dialog VISIBLE, and each
 * Update then takes one controller sample. Triangle or Start ends it with an outcome, after which
 * ShutdownStart and one more GetStatus report free it for the next use.
 */
#include "console/utility_osk.h"

#include "console/ctrl.h"
#include "console/log.h"

#include <algorithm>
#include <cstring>

namespace {

// Each row needs kOskColumns characters, because oskKey indexes it directly. The last key of the
// third row is a space.
constexpr const char* kKeys[utility::kOskRows] = {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ.-' ", "0123456789"};

struct State {
    int status = PSP_UTILITY_DIALOG_NONE;
    SceUtilityOskParam* params = nullptr;
    int column = 0, row = 0;
    u32 held = 0;   // the previous sample, for presses
};
State gS;

// Cancelling does not restore the text; edits made so far stay in the caller's buffer, and only
// the outcome tells the two endings apart.
void finish(s32 outcome) {
    gS.params->outcome = outcome;
    gS.params->base.result = 0;
    logf("osk: %s \"%s\"", outcome == PSP_UTILITY_OSK_CONFIRMED ? "confirmed" : "cancelled", gS.params->text);
    gS.status = PSP_UTILITY_DIALOG_QUIT;
}

void type(char c) {
    SceUtilityOskParam* p = gS.params;
    const size_t len = std::strlen(p->text);
    // A negative maxLength becomes 0, so nothing can be typed, and a large one stops at
    // kOskTextMax - 1 to leave room for the terminator.
    const size_t max = size_t(std::clamp(p->maxLength, 0, kOskTextMax - 1));
    if (len >= max) return;
    p->text[len] = c;
    p->text[len + 1] = 0;
}

}  // namespace

int sceUtilityOskInitStart(SceUtilityOskParam* params) {
    if (gS.status != PSP_UTILITY_DIALOG_NONE) return SCE_UTILITY_ERROR_BUSY;
    if (!params) return SCE_UTILITY_ERROR_WRONG_STATE;
    gS = State{};
    gS.params = params;
    // Must come before strlen below, which would run on past a text that has no terminator.
    params->text[kOskTextMax - 1] = 0;
    const size_t max = size_t(std::clamp(params->maxLength, 0, kOskTextMax - 1));
    if (std::strlen(params->text) > max) params->text[max] = 0;
    params->outcome = 0;
    SceCtrlData d{};
    sceCtrlPeekBufferPositive(&d, 1);
    gS.held = d.Buttons;   // a button still down from the menu is no press
    gS.status = PSP_UTILITY_DIALOG_INIT;
    return 0;
}

int sceUtilityOskGetStatus() { return utilityDialogReportStatus(gS.status); }

int sceUtilityOskUpdate(int) {
    if (gS.status != PSP_UTILITY_DIALOG_VISIBLE) return SCE_UTILITY_ERROR_WRONG_STATE;
    SceCtrlData d{};
    sceCtrlPeekBufferPositive(&d, 1);
    // Keeps only buttons that were up in the last sample: held 0x1 and now 0x3 gives 0x2. A button
    // held down therefore acts once.
    const u32 pressed = d.Buttons & ~gS.held;
    gS.held = d.Buttons;
    // Adds columns - 1 instead of subtracting 1 so the remainder is never negative: with 10
    // columns, column 0 moves to 9.
    if (pressed & PSP_CTRL_LEFT) gS.column = (gS.column + utility::kOskColumns - 1) % utility::kOskColumns;
    if (pressed & PSP_CTRL_RIGHT) gS.column = (gS.column + 1) % utility::kOskColumns;
    if (pressed & PSP_CTRL_UP) gS.row = (gS.row + utility::kOskRows - 1) % utility::kOskRows;
    if (pressed & PSP_CTRL_DOWN) gS.row = (gS.row + 1) % utility::kOskRows;
    // Comes after the moves, so a direction and Cross pressed in the same sample type the key
    // moved to.
    if (pressed & PSP_CTRL_CROSS) type(utility::oskKey(gS.column, gS.row));
    if (pressed & PSP_CTRL_SQUARE) {
        const size_t len = std::strlen(gS.params->text);
        if (len) gS.params->text[len - 1] = 0;
    }
    // Triangle wins if Start is pressed in the same sample.
    if (pressed & PSP_CTRL_TRIANGLE) finish(PSP_UTILITY_OSK_CANCELLED);
    else if (pressed & PSP_CTRL_START) finish(PSP_UTILITY_OSK_CONFIRMED);
    return 0;
}

int sceUtilityOskShutdownStart() {
    if (gS.status != PSP_UTILITY_DIALOG_QUIT) return SCE_UTILITY_ERROR_WRONG_STATE;
    gS.status = PSP_UTILITY_DIALOG_FINISHED;
    gS.params = nullptr;
    return 0;
}

namespace utility {

char oskKey(int column, int row) {
    if (column < 0 || column >= kOskColumns || row < 0 || row >= kOskRows) return 0;
    return kKeys[row][column];
}

// Counts keys row by row: with 10 columns, row 2 and column 3 give 23, the X key.
int oskCursor() { return gS.row * kOskColumns + gS.column; }

void resetOsk() { gS = State{}; }

}  // namespace utility
