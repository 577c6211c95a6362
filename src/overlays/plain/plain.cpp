#include "overlays/plain/plain.h"

#include "overlays/common/standin.h"

#include <array>
#include <utility>

namespace {

// One initialiser so that every image has a table to run.
struct PlainState {
    u32 loads;
};

void plainInit() {}

const StandInFn kPlainFns[] = {STI_FN(plainInit)};
const u8 kPlainInits[] = {0};

constexpr StandIn plain(const char* name, s32 overlay, s32 area) {
    return StandIn{name, overlay, area, kPlainFns, 1, kPlainInits, 1, sizeof(PlainState), 0, nullptr};
}

const StandIn kPlain[] = {
    plain("party_work", 18, 5),
    plain("training_challenge", 20, 6), plain("training_explanation", 21, 6), plain("training_situation", 22, 6),
    plain("jchWork", 23, 7),           plain("ending", 34, 9),
               plain("mc_conv", 35, 9),             plain("party_common", 40, 10),
    plain("jch", 43, 10),              plain("com_lobby", 44, 11),          plain("lobby", 45, 12),
    plain("adhoc_lobby", 46, 12),      plain("party", 50, 13),              plain("connect", 51, 13),
    plain("https", 53, 14),
    plain("realcondition", 55, 15),    plain("realconditionB", 56, 15),     plain("realconditionE", 57, 15),
    plain("realconditionF", 58, 15),   plain("realconditionG", 59, 15),     plain("realconditionH", 60, 15),
    plain("realconditionI", 61, 15),   plain("realconditionK", 62, 15),     plain("realconditionP", 63, 15),
    plain("realconditionQ", 64, 15),   plain("realconditionM", 65, 15),     plain("realconditionS", 66, 15),
    plain("dlheaparea", 68, 17),
};

// Expands the indices 0, 1, 2 ... into &kPlain[0], &kPlain[1], &kPlain[2] ..., because callers
// take an array of pointers and not the records themselves.
template <std::size_t... I>
constexpr auto pointers(std::index_sequence<I...>) {
    return std::array<const StandIn*, sizeof...(I)>{&kPlain[I]...};
}

const auto kPlainList = pointers(std::make_index_sequence<std::size(kPlain)>{});

}  // namespace

// Both the list and the records have static storage, so the caller must not free them.
const StandIn* const* plainStandIns(u32* count) {
    *count = u32(kPlainList.size());
    return kPlainList.data();
}
