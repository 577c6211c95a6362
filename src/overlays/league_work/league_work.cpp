#include "overlays/league_work/league_work.h"

#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "overlays/common/standin.h"
#include "overlays/league_prog/league_prog_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

constexpr u32 kCompanionAt = 0xC0;          // below block B, inside the image's own bytes
constexpr u32 kCompanionBytes = 64;
constexpr u32 kImageExtent = kModeBlockBOffset;
constexpr s32 kStageRefsArea = 5;           // past the league programme's image
constexpr u32 kStageRefsAt = 0x12000;
constexpr u32 kStageRefsBytes = 10686;
static_assert(kOvlHeaderSize + 0x400 + sizeof(LpoState) <= kStageRefsAt, "the references lie past the programme's image");

struct LwoState {
    u32 lays;
};

const StandInFn* fns();
LwoState* live(const char* entry) { return stiState<LwoState>(kLwoArea, fns(), entry); }

bool leagueMode() {
    const u8 m = gwbGameMode();
    return m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE || m == GAME_MODE_CAREER_LEAGUE || m == GAME_MODE_COMPETITION;
}

// Loaded for another mode (the boot, the career's way out) the words stay as
// they are, so that no other mode sees a block B.
void lwoInit() {
    if (live("lwoInit") && leagueMode()) lwoLayBlockB();
}

}  // namespace

void lwoLayBlockB() {
    LwoState* s = live("lwoLayBlockB");
    if (!s) return;
    s->lays++;
    const u32 base = ovlAreaFixedBase(kLwoArea);
    const u32 refs = ovlAreaFixedBase(kStageRefsArea) + kStageRefsAt;
    const u32 words[3] = {base + kModeBlockBOffset, base + kCompanionAt, refs};
    for (u32 w = 0; w < 3; ++w) wrU32(mem::ptr(base + kModeBlockBPointersOffset + 8 * w), words[w]);
    std::memset(mem::ptr(base + kCompanionAt), 0, kCompanionBytes);
    std::memset(mem::ptr(refs), 0, kStageRefsBytes);
    std::memset(mem::ptr(base + kModeBlockBOffset), 0, kModeBlockBSize);
}

namespace {

const StandInFn kLwoFns[] = {STI_FN(lwoInit), STI_FN(lwoLayBlockB)};
const u8 kLwoInits[] = {0};
const StandInFn* fns() { return kLwoFns; }

// The image reaches block B's start, so that the pointer words and the
// companion record lie in its own zero-initialised bytes.
constexpr u32 kTextBytes = kStiTextHeader + 4 * 2 + 4 * 1;
static_assert(kOvlHeaderSize + kTextBytes + sizeof(LwoState) <= kModeBlockBPointersOffset);

}  // namespace

extern const StandIn kLwoStandIn{"league_work", kLwoOverlay, kLwoArea, kLwoFns, std::size(kLwoFns), kLwoInits, 1,
                                 sizeof(LwoState), kImageExtent - kOvlHeaderSize - kTextBytes - sizeof(LwoState),
                                 nullptr};
