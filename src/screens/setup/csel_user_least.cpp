/*
 * Keeps a slot byte and a level byte for users 0-7. Slots start at 255, the same answer an
 * out-of-range user gets, so callers can't tell those apart.
 */
#include "screens/setup/csel_user_least.h"

namespace {
u8 gSlot[8] = {255, 255, 255, 255, 255, 255, 255, 255};
u8 gLevel[8] = {};
}  // namespace

u8 cselUserSlot(int user) { return user >= 0 && user < 8 ? gSlot[user] : 255; }
void cselUserSetSlot(int user, u8 slot) {
    if (user >= 0 && user < 8) gSlot[user] = slot;
}
u8 cselUserLevel(int user) { return user >= 0 && user < 8 ? gLevel[user] : 0; }
void cselUserSetLevel(int user, u8 level) {
    if (user >= 0 && user < 8) gLevel[user] = level;
}
void cselTwoLevelSet(int) {}
