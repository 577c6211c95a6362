/*
 * Steps a cursor and a row's value from one frame's pad codes, one action per call: cancel comes
 * before decide, decide before up and down, those before left and right. Screens share the pad
 * number and a change word through the accessors.
 */
#include "screens/setup/value_list.h"

#include "overlays/select1/select1_pad_codes.h"
#include "sound/sound_front.h"

namespace {
u8 gInputPad = 0;
u32 gChangeWord = 0;
}  // namespace

u8& mstInputPad() { return gInputPad; }
u32* mstChangeWord() { return &gChangeWord; }

void mstBitsAdd(u32* word, u32 bits) {
    if (word) *word |= bits;
}

int mstValueListStep(u8* current, int first, int last, MstValueRow* rows, int count) {
    if (!current || !rows || count <= 0 || first < 0 || last >= count || first > last) return 0;
    const u32 codes = s1oPadCodes(gInputPad);
    int cur = *current;
    if (cur < first || cur > last) cur = first;
    if (codes & kS1oCancel) {
        // Cancel on another row leaves with the edited values kept.
        if (cur == 0)
            for (int i = 0; i < count; ++i) rows[i].value = rows[i].saved;
        SD_call(kSoundMenuCancel);
        return 1;
    }
    if (codes & kS1oDecide) {
        for (int i = 0; i < count; ++i) rows[i].saved = rows[i].value;
        SD_call(kSoundMenuDecide);
        return 2;
    }
    if (codes & (kS1oUp | kS1oDown)) {
        const int dir = (codes & kS1oUp) ? -1 : 1;
        const int span = last - first + 1;
        int at = cur;
        // One pass over the rows: a list of skipped rows leaves the cursor where it is.
        for (int n = 0; n < span; ++n) {
            // Wraps inside first to last; the added span keeps the remainder from going negative.
            // Up from 2 in rows 2 to 4: -1 % 3 is -1, plus 3 is 2, so row 4.
            at = first + ((at - first + dir) % span + span) % span;
            if (!rows[at].skip) break;
        }
        if (!rows[at].skip && at != cur) {
            *current = u8(at);
            SD_call(kSoundMenuCursor);
        }
        return dir < 0 ? 3 : 4;
    }
    if (codes & (kS1oLeft | kS1oRight)) {
        MstValueRow& r = rows[cur];
        const int dir = (codes & kS1oLeft) ? -1 : 1;
        int v = r.value + dir;
        if (v < r.minimum) v = r.wrap == 1 ? r.maximum : r.minimum;
        if (v > r.maximum) v = r.wrap == 1 ? r.minimum : r.maximum;
        r.value = s16(v);
        return dir < 0 ? 5 : 6;
    }
    return 0;
}
