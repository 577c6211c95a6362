#include "football/name_text_lists.h"

#include "gfx2d/font.h"
#include "gfx2d/text_texture.h"

#include <cstring>

struct NtxList {
    s32 count;
    TextTexture* entries[10];
};

namespace {
NtxList gNumbers{};
bool gBuilt = false;
constexpr int kDigitFont = 23;

bool build() {
    if (!fontIsLoaded(kDigitFont)) return false;
    for (int d = 0; d < 10; ++d) {
        const char s[2] = {char('0' + d), 0};
        gNumbers.entries[d] = ttxCreate(kDigitFont, 0, 0, s);
    }
    gNumbers.count = 10;
    gBuilt = true;
    return true;
}
}  // namespace

// The digit font is one of the resident menu fonts: the job waits for it.
int ntxResJobStep(NtxJob* job) {
    if (!job) return 1;
    if (!gBuilt && !build()) return 0;
    job->flags &= u8(~1u);
    return 1;
}

NtxList* ntxListById(int id) {
    (void)id;   // the number list stands for every id until the name lists exist
    return gBuilt ? &gNumbers : nullptr;
}
int ntxListCount(const NtxList* list) { return list ? list->count : 0; }

int ntxListEntryWidth(const NtxList* list, int n) {
    if (!list || n < 0 || n >= list->count || !list->entries[n]) return 0;
    return list->entries[n]->texelWidth;
}

TexHandle* ntxListEntry(const NtxList* list, int n, f32 (*uv)[3], int, f32* w, f32* h) {
    const TextTexture* t = list && n >= 0 && n < list->count ? list->entries[n] : nullptr;
    if (w) *w = t ? f32(t->texelWidth) : 16.0f;
    if (h) *h = t ? f32(t->texelHeight) : 16.0f;
    if (!t) return nullptr;
    if (uv) std::memcpy(uv, t->uv, sizeof t->uv);
    return t->handle;
}

void ntxListsFree() {
    for (TextTexture*& t : gNumbers.entries) {
        ttxFree(t);
        t = nullptr;
    }
    gNumbers.count = 0;
    gBuilt = false;
}
void ntxListsForget() {
    gNumbers = NtxList{};
    gBuilt = false;
}
