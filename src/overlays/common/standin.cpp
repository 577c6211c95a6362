#include "overlays/common/standin.h"

#include "console/log.h"
#include "console/memory.h"
#include "runtime/overlay.h"

#include <array>
#include <cstring>

namespace {

std::array<const StandIn*, kOvlAreaCount> gBound{};

bool validArea(s32 a) { return a >= 0 && a < kOvlAreaCount; }

}  // namespace

u32 stiTextSize(const StandIn& s) { return kStiTextHeader + 4 * s.fnCount + 4 * s.initCount; }

const StandIn* stiFind(const char* name) {
    u32 n = 0;
    const StandIn* const* all = stiAll(&n);
    for (u32 i = 0; i < n; ++i)
        if (std::strncmp(all[i]->name, name, kStiNameSize) == 0) return all[i];
    return nullptr;
}

const StandIn* stiForOverlay(s32 overlay) {
    u32 n = 0;
    const StandIn* const* all = stiAll(&n);
    for (u32 i = 0; i < n; ++i)
        if (all[i]->overlay == overlay) return all[i];
    return nullptr;
}

void stiUnbindArea(s32 a) {
    if (!validArea(a) || !gBound[a]) return;
    const u32 base = ovlAreaBase(a);
    const StandIn* s = gBound[a];
    codemap::unregisterRange(stiSlotAddr(base, 0), stiSlotAddr(base, s->fnCount));
    gBound[a] = nullptr;
}

void stiUnbindAll() {
    for (s32 a = 0; a < kOvlAreaCount; ++a) stiUnbindArea(a);
}

const StandIn* stiBound(s32 a) { return validArea(a) ? gBound[a] : nullptr; }

void stiBindArea(s32 a) {
    if (!validArea(a)) return;
    // The old binding goes first, so an area whose new image fails a check below is left unbound.
    stiUnbindArea(a);
    const u32 base = ovlAreaBase(a);
    const u32 cap = ovlAreaCapacity(a);
    const auto* h = mem::ptr<const OverlayImageHeader>(base);
    // The text must be long enough for its header before the tag, count and name are read from it.
    if (!base || !ovlImageExtent(h, cap) || h->firstPartSize < kStiTextHeader) return;
    const u8* text = mem::ptr<const u8>(base + kOvlHeaderSize);
    if (std::memcmp(text, "QSTI", 4) != 0) return;  // an image without a stand-in
    // One byte more than the field, so a name filling all 24 bytes still ends in a zero.
    char name[kStiNameSize + 1] = {};
    std::memcpy(name, text + 8, kStiNameSize);
    const StandIn* s = stiFind(name);
    if (!s) {
        logf("sti: area %d holds an image of unknown stand-in \"%s\"", a, name);
        return;
    }
    const s32 overlay = ovlGetAreaOverlay(a);
    // The text size must match exactly, since slot addresses depend on it; the data and zero parts
    // may be larger than needed.
    if (s->area != a || s->overlay != overlay || rdU32(text + 4) != s->fnCount ||
        h->firstPartSize != stiTextSize(*s) || h->secondPartSize < s->dataSize || h->zeroSize < s->zeroSize) {
        logf("sti: image \"%s\" in area %d (overlay %d) does not match its stand-in; not bound", name, a, overlay);
        return;
    }
    for (u32 i = 0; i < s->fnCount; ++i) codemap::registerRaw(stiSlotAddr(base, i), s->fns[i].fn, *s->fns[i].sig);
    gBound[a] = s;
}

u8* stiLive(s32 area, const StandInFn* fns, const char* entry) {
    const StandIn* s = stiBound(area);
    // Comparing the function list lets any member of a family pass, while the overlay number
    // catches an area whose contents changed after binding.
    if (s && s->fns == fns && ovlIsAreaReady(area) && ovlGetAreaOverlay(area) == s->overlay) {
        const auto* h = mem::ptr<const OverlayImageHeader>(ovlAreaBase(area));
        return mem::ptr<u8>(ovlAreaBase(area) + kOvlHeaderSize + h->firstPartSize);
    }
    logf("%s: overlay not resident", entry);
    return nullptr;
}
