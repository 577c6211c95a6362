/*
 * Copies block A to and from a flat image: a 16-byte header of magic, version, length and
 * checksum, then the block's bytes. Loading tests the whole image first and copies last, so a
 * refused image leaves the block as it was.
 */
#include "competition/career_save.h"

#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"

#include <cstring>

namespace {

constexpr u8 kMagic[4] = {'Q', 'C', 'A', 'R'};

// 32-bit FNV-1a: each byte is xored in before the multiply, so the order of bytes matters.
// Changing either step or constant makes existing saves fail the comparison.
u32 checksum(const u8* p, u32 n) {
    u32 h = 2166136261u;
    for (u32 i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// The counts the tables are read by must lie inside them.
bool countsFit(const u8* block) {
    const u8* comp = block + kCompRecordOffset;
    const u8* cups = block + kCupBracketOffset;
    return comp[kCompStageCount] <= kCompStages && cups[0] <= kCupMax;
}

}  // namespace

u32 mdaCareerSaveSize() { return kCareerSaveHeader + kModeBlockASize; }

u32 mdaCareerSaveImage(u8* out, u32 capacity) {
    const u8* b = mdaBlock();
    if (!b || !out || capacity < mdaCareerSaveSize()) return 0;
    std::memcpy(out, kMagic, 4);
    wrU32(out + 4, kCareerSaveVersion);
    wrU32(out + 8, kModeBlockASize);
    wrU32(out + 12, checksum(b, kModeBlockASize));
    std::memcpy(out + kCareerSaveHeader, b, kModeBlockASize);
    return mdaCareerSaveSize();
}

int mdaCareerLoadImage(const u8* in, u32 size) {
    u8* b = mdaBlock();
    if (!b || !in || size != mdaCareerSaveSize()) return 0;
    if (std::memcmp(in, kMagic, 4) != 0 || rdU32(in + 4) != kCareerSaveVersion || rdU32(in + 8) != kModeBlockASize)
        return 0;
    const u8* payload = in + kCareerSaveHeader;
    // A matching checksum only shows that the bytes are those that were summed, so the two table
    // counts are range-checked as well before the copy.
    if (rdU32(in + 12) != checksum(payload, kModeBlockASize) || !countsFit(payload)) return 0;
    std::memcpy(b, payload, kModeBlockASize);
    return 1;
}
