/*
 * Assembles overlay images as a header followed by two parts, with the zero-filled size recorded
 * but not stored. stiImageBuild fills the parts from a StandIn, using addresses that hold only at
 * its area's fixed base, and passes them to ovlImageWrite.
 */
#include "overlay_image.h"

#include "overlays/common/standin.h"
#include "runtime/overlay.h"

#include <cstring>

std::vector<u8> ovlImageWrite(const OverlayImageParts& image) {
    std::vector<u8> out(kOvlHeaderSize, 0);
    std::memcpy(out.data(), "QOVL", 4);
    wrU32(&out[0x0C], u32(image.firstPart.size()));
    wrU32(&out[0x10], u32(image.secondPart.size()));
    wrU32(&out[0x14], image.zeroSize);
    wrU32(&out[0x18], image.initBegin);
    wrU32(&out[0x1C], image.initEnd);
    out.insert(out.end(), image.firstPart.begin(), image.firstPart.end());
    out.insert(out.end(), image.secondPart.begin(), image.secondPart.end());
    return out;
}

std::vector<u8> stiImageBuild(const StandIn& s) {
    const u32 base = ovlAreaFixedBase(s.area);
    OverlayImageParts image;
    image.firstPart.assign(stiTextSize(s), 0);
    u8* t = image.firstPart.data();
    std::memcpy(t, "QSTI", 4);
    wrU32(t + 4, s.fnCount);
    // strncpy pads a short name with zeros, but a name that fills the field has no terminator.
    std::strncpy(reinterpret_cast<char*>(t + 8), s.name, kStiNameSize);
    for (u32 i = 0; i < s.fnCount; ++i) wrU32(t + kStiTextHeader + 4 * i, i);
    const u32 table = kStiTextHeader + 4 * s.fnCount;
    for (u32 i = 0; i < s.initCount; ++i) wrU32(t + table + 4 * i, stiSlotAddr(base, s.initSlots[i]));
    // The header counts towards addresses too. With three initialisers initEnd is initBegin + 12;
    // with none the two are equal.
    image.initBegin = base + kOvlHeaderSize + table;
    image.initEnd = image.initBegin + 4 * s.initCount;
    image.secondPart.assign(s.dataSize, 0);
    // The callback also gets the address its bytes will have, directly after the first part, so it
    // can write pointers into them.
    if (s.fillData && s.dataSize) s.fillData(image.secondPart.data(), base + kOvlHeaderSize + stiTextSize(s));
    image.zeroSize = s.zeroSize;
    return ovlImageWrite(image);
}
