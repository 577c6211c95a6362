#include "overlay_image.h"

#include "overlays/common/standin.h"
#include "runtime/overlay.h"

#include <cstring>

std::vector<u8> ovlImageWrite(const OverlayImageSpec& spec) {
    std::vector<u8> out(kOvlHeaderSize, 0);
    std::memcpy(out.data(), "QOVL", 4);
    wrU32(&out[0x0C], u32(spec.firstPart.size()));
    wrU32(&out[0x10], u32(spec.secondPart.size()));
    wrU32(&out[0x14], spec.zeroSize);
    wrU32(&out[0x18], spec.initBegin);
    wrU32(&out[0x1C], spec.initEnd);
    out.insert(out.end(), spec.firstPart.begin(), spec.firstPart.end());
    out.insert(out.end(), spec.secondPart.begin(), spec.secondPart.end());
    return out;
}

std::vector<u8> stiImageBuild(const StandIn& s) {
    const u32 base = ovlAreaFixedBase(s.area);
    OverlayImageSpec spec;
    spec.firstPart.assign(stiTextSize(s), 0);
    u8* t = spec.firstPart.data();
    std::memcpy(t, "QSTI", 4);
    wrU32(t + 4, s.fnCount);
    std::strncpy(reinterpret_cast<char*>(t + 8), s.name, kStiNameSize);
    for (u32 i = 0; i < s.fnCount; ++i) wrU32(t + kStiTextHeader + 4 * i, i);
    const u32 table = kStiTextHeader + 4 * s.fnCount;
    for (u32 i = 0; i < s.initCount; ++i) wrU32(t + table + 4 * i, stiSlotAddr(base, s.initSlots[i]));
    spec.initBegin = base + kOvlHeaderSize + table;
    spec.initEnd = spec.initBegin + 4 * s.initCount;
    spec.secondPart.assign(s.dataSize, 0);
    if (s.fillData && s.dataSize) s.fillData(spec.secondPart.data(), base + kOvlHeaderSize + stiTextSize(s));
    spec.zeroSize = s.zeroSize;
    return ovlImageWrite(spec);
}
