// The list of every stand-in.
#include "overlays/common/standin.h"
#include "overlays/plain/plain.h"

#include <vector>

extern const StandIn kBsoStandIn, kDdsStandIn, kTtoStandIn, kLpoStandIn, kLcoStandIn, kCmoLeagueCupStandIn,
    kCmoDynastyStandIn, kCmoCareerStandIn, kFaoStandIn, kFaoScreenStandIn, kSloStandIn, kFmoStandIn, kNloStandIn,
    kMcoStandIn, kEnoStandIn, kS1oStandIn, kGmoStandIn, kDbo_b_StandIn, kDbo_e_StandIn, kDbo_f_StandIn,
    kDbo_g_StandIn, kDbo_h_StandIn, kDbo_i_StandIn, kDbo_j_StandIn, kDbo_m_StandIn, kDbo_n_StandIn, kDbo_q_StandIn,
    kDbo_r_StandIn, kDbo_s_StandIn, kDbo_t_StandIn, kDbo_u_StandIn, kDbo_v_StandIn, kImoStandIn, kEdoStandIn,
    kCareerWorkStandIn, kLwoStandIn, kRsoStandIn, kTfoStandIn, kTcoStandIn;

namespace {

const std::vector<const StandIn*>& list() {
    static const std::vector<const StandIn*> all = [] {
        std::vector<const StandIn*> v = {
            &kDbo_b_StandIn, &kDbo_e_StandIn, &kDbo_f_StandIn, &kDbo_g_StandIn, &kDbo_h_StandIn, &kDbo_i_StandIn,
            &kDbo_j_StandIn, &kDbo_m_StandIn, &kDbo_n_StandIn, &kDbo_q_StandIn, &kDbo_r_StandIn, &kDbo_s_StandIn,
            &kDbo_t_StandIn, &kDbo_u_StandIn, &kDbo_v_StandIn, &kLpoStandIn,    &kNloStandIn,    &kMcoStandIn,
            &kS1oStandIn,    &kFmoStandIn,    &kEnoStandIn,    &kTtoStandIn,    &kBsoStandIn,    &kFaoScreenStandIn,
            &kGmoStandIn,    &kLcoStandIn,    &kFaoStandIn,    &kSloStandIn,    &kDdsStandIn,    &kCmoLeagueCupStandIn,
            &kCmoDynastyStandIn, &kCmoCareerStandIn, &kImoStandIn, &kEdoStandIn, &kCareerWorkStandIn, &kLwoStandIn, &kRsoStandIn, &kTfoStandIn, &kTcoStandIn,
        };
        u32 n = 0;
        // The plain ones go last. The searches by name and by overlay stop at the first match, so
        // an entry above wins over a plain one with the same key.
        const StandIn* const* plain = plainStandIns(&n);
        v.insert(v.end(), plain, plain + n);
        return v;
    }();
    return all;
}

}  // namespace

// The count is written without a null check, so callers must pass a place for it.
const StandIn* const* stiAll(u32* count) {
    *count = u32(list().size());
    return list().data();
}
