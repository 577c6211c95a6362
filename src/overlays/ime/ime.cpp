/*
 * Runs one text entry through the PSP's on-screen keyboard utility, with everything kept in one
 * ImoState that each call fetches through live(). imoOpen zeroes that state, so the start text and
 * the configuration must follow it and precede imoBegin, which copies them into the keyboard's
 * parameters. From then on imoPoll drives the utility and stores the outcome, and imoGetText reads
 * the text.
 */
#include "overlays/ime/ime.h"

#include "console/log.h"
#include "console/utility_osk.h"
#include "overlays/common/standin.h"

#include <algorithm>
#include <cstring>

namespace {

struct ImoState {
    u32 open;
    u32 running;      // the keyboard is up
    s32 outcome;      // 0 while typing, else 1 or 2
    s32 request[7];   // a, b, c, d, maxLength, f, h as handed over
    s32 valueA, valueB;
    s32 config[7];
    char start[kOskTextMax];
    SceUtilityOskParam osk;
};

// Declared ahead because the table at the end names entries that themselves need it through
// live().
const StandInFn* fns();
ImoState* live(const char* entry) { return stiState<ImoState>(kImoArea, fns(), entry); }

}  // namespace

int imoOpen(s32 area) {
    ImoState* s = live("imoOpen");
    if (!s || area != kImoArea || s->open) return 0;
    std::memset(s, 0, sizeof *s);
    s->open = 1;
    return 1;
}

void imoSetParams(s32 a, s32 b, s32 c, s32 d, s32 maxLength, s32 f, const char*, s32 h) {
    ImoState* s = live("imoSetParams");
    if (!s) return;
    const s32 r[7] = {a, b, c, d, maxLength, f, h};
    std::memcpy(s->request, r, sizeof r);
}

void imoSetBuffer(const char* buffer) {
    ImoState* s = live("imoSetBuffer");
    if (!s) return;
    std::memset(s->start, 0, sizeof s->start);
    // The copy stops one byte short of the zeroed array, so the text stays terminated; a null
    // buffer leaves it empty.
    if (buffer) std::strncpy(s->start, buffer, sizeof s->start - 1);
}

void imoResetState() {
    if (ImoState* s = live("imoResetState")) s->outcome = 0;
}
void imoSetValueA(s32 a) {
    if (ImoState* s = live("imoSetValueA")) s->valueA = a;
}
void imoSetValueB(s32 b) {
    if (ImoState* s = live("imoSetValueB")) s->valueB = b;
}

void imoConfigure(s32 c, s32 d, s32 e, s32 maxLength, s32 f, s32 g, s32 h) {
    ImoState* s = live("imoConfigure");
    if (!s) return;
    const s32 r[7] = {c, d, e, maxLength, f, g, h};
    std::memcpy(s->config, r, sizeof r);
}

int imoBegin() {
    ImoState* s = live("imoBegin");
    if (!s || !s->open || s->running) return 0;
    std::memset(&s->osk, 0, sizeof s->osk);
    s->osk.base.size = sizeof s->osk;
    s->osk.base.buttonSwap = 1;
    // The limit is the one given to imoConfigure, not to imoSetParams. A negative value becomes 0,
    // and the upper bound leaves room for the terminator.
    s->osk.maxLength = std::clamp(s->config[3], 0, kOskTextMax - 1);
    std::memcpy(s->osk.text, s->start, sizeof s->osk.text);
    if (sceUtilityOskInitStart(&s->osk) != 0) {
        s->outcome = PSP_UTILITY_OSK_CANCELLED;
        return 0;
    }
    s->running = 1;
    return 1;
}

int imoPoll(s32, s32, s32, s32, s32, s32, const char*, s32) {
    ImoState* s = live("imoPoll");
    if (!s) return PSP_UTILITY_OSK_CANCELLED;
    // A stored outcome is repeated on later polls and imoBegin does not clear it, so imoResetState
    // or imoOpen must come before another entry.
    if (s->outcome) return s->outcome;
    if (!s->running) return 0;
    switch (sceUtilityOskGetStatus()) {
    case PSP_UTILITY_DIALOG_VISIBLE: sceUtilityOskUpdate(1); break;
    // Closing takes more than one poll: the shutdown is requested here, and a later poll sees the
    // finished state and takes the outcome.
    case PSP_UTILITY_DIALOG_QUIT: sceUtilityOskShutdownStart(); break;
    case PSP_UTILITY_DIALOG_FINISHED:
    case PSP_UTILITY_DIALOG_NONE:
        s->running = 0;
        // Whatever is not a confirmation counts as cancelled.
        s->outcome = s->osk.outcome == PSP_UTILITY_OSK_CONFIRMED ? PSP_UTILITY_OSK_CONFIRMED
                                                                 : PSP_UTILITY_OSK_CANCELLED;
        return s->outcome;
    default: break;
    }
    return 0;
}

void imoGetText(char* out, s32 size) {
    ImoState* s = live("imoGetText");
    if (!out || size <= 0) return;
    out[0] = 0;
    if (!s) return;
    // With size 5, a six-letter text is cut to four letters and the terminator.
    const size_t n = std::min(std::strlen(s->osk.text), size_t(size - 1));
    std::memcpy(out, s->osk.text, n);
    out[n] = 0;
}

void imoEnd() {
    ImoState* s = live("imoEnd");
    if (!s) return;
    if (s->running && sceUtilityOskGetStatus() == PSP_UTILITY_DIALOG_QUIT) sceUtilityOskShutdownStart();
    // The outcome and the typed text stay, so imoGetText still works afterwards.
    s->running = 0;
}

void imoClose() {
    if (ImoState* s = live("imoClose")) s->open = 0;
}

namespace {

const StandInFn kImoFns[] = {STI_FN(imoOpen),     STI_FN(imoSetParams),  STI_FN(imoSetBuffer), STI_FN(imoResetState),
                             STI_FN(imoSetValueA), STI_FN(imoSetValueB), STI_FN(imoConfigure), STI_FN(imoBegin),
                             STI_FN(imoPoll),     STI_FN(imoGetText),    STI_FN(imoEnd),       STI_FN(imoClose)};
const StandInFn* fns() { return kImoFns; }

}  // namespace

extern const StandIn kImoStandIn{"ime", kImoOverlay, kImoArea, kImoFns, std::size(kImoFns), nullptr, 0,
                                 sizeof(ImoState), 0, nullptr};
