/*
 * Answers system parameter queries and module load requests from a few process-wide values.
 * Language and nickname are set through the utility namespace and read by the console calls; the
 * other integer parameters are constants. The network module mask is the only load state kept, and
 * a single mutex guards all three variables.
 */
#include "console/utility.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

std::mutex gM;
int gLanguage = PSP_SYSTEMPARAM_LANGUAGE_ENGLISH;
std::string gNickname = "Player";

}  // namespace

int sceUtilityGetSystemParamInt(int id, int* value) {
    if (!value) return SCE_UTILITY_ERROR_INVALID_ARG;
    std::lock_guard<std::mutex> g(gM);
    switch (id) {
    case PSP_SYSTEMPARAM_ID_INT_ADHOC_CHANNEL: *value = 0; return 0;  // automatic
    case PSP_SYSTEMPARAM_ID_INT_WLAN_POWERSAVE: *value = 0; return 0;
    case PSP_SYSTEMPARAM_ID_INT_DATE_FORMAT: *value = 0; return 0;
    case PSP_SYSTEMPARAM_ID_INT_TIME_FORMAT: *value = 0; return 0;
    case PSP_SYSTEMPARAM_ID_INT_TIMEZONE: *value = 0; return 0;
    case PSP_SYSTEMPARAM_ID_INT_DAYLIGHTSAVINGS: *value = 0; return 0;
    case PSP_SYSTEMPARAM_ID_INT_LANGUAGE: *value = gLanguage; return 0;
    case PSP_SYSTEMPARAM_ID_INT_UNKNOWN: *value = 1; return 0;
    default: return SCE_UTILITY_ERROR_INVALID_ID;
    }
}

// A nickname that does not fit is cut, still terminated, and still reported as success: "Player"
// with a len of 4 gives "Pla". Refusing len <= 0 first keeps len - 1 from wrapping to a huge size.
int sceUtilityGetSystemParamString(int id, char* str, int len) {
    if (id != PSP_SYSTEMPARAM_ID_STRING_NICKNAME) return SCE_UTILITY_ERROR_INVALID_ID;
    if (!str || len <= 0) return SCE_UTILITY_ERROR_INVALID_ARG;
    std::lock_guard<std::mutex> g(gM);
    size_t n = std::min(size_t(len - 1), gNickname.size());
    std::memcpy(str, gNickname.data(), n);
    str[n] = 0;
    return 0;
}

// The network modules (0x100-0x106) remember that they are loaded.
namespace {
// One bit for each module, counted from 0x100: module 0x102 is bit 2, value 4. The range check
// must come before the shift, which would be undefined for a negative or too large count.
u32 gNetModules = 0;
bool netModule(int module) { return module >= 0x100 && module <= 0x106; }
}  // namespace
int sceUtilityLoadModule(int module) {
    // Modules outside the network range succeed on every call and leave no trace, so loading one
    // twice is no error.
    if (!netModule(module)) return 0;
    std::lock_guard<std::mutex> g(gM);
    u32 bit = 1u << (module - 0x100);
    if (gNetModules & bit) return SCE_UTILITY_ERROR_MODULE_LOADED;
    gNetModules |= bit;
    return 0;
}
int sceUtilityUnloadModule(int module) {
    if (!netModule(module)) return 0;
    std::lock_guard<std::mutex> g(gM);
    u32 bit = 1u << (module - 0x100);
    if (!(gNetModules & bit)) return SCE_UTILITY_ERROR_MODULE_NOT_LOADED;
    gNetModules &= ~bit;
    return 0;
}
// These calls accept any module number and touch no state, so sceUtilityLoadNetModule does not set
// a bit in gNetModules.
int sceUtilityLoadAvModule(int) { return 0; }
int sceUtilityUnloadAvModule(int) { return 0; }
int sceUtilityLoadUsbModule(int) { return 0; }
int sceUtilityUnloadUsbModule(int) { return 0; }
int sceUtilityLoadNetModule(int) { return 0; }
int sceUtilityUnloadNetModule(int) { return 0; }

namespace utility {

void setLanguage(int code) {
    // An out-of-range code keeps the language set before, which need not be the default.
    if (code < 0 || code > PSP_SYSTEMPARAM_LANGUAGE_CHINESE_SIMPLIFIED) return;
    std::lock_guard<std::mutex> g(gM);
    gLanguage = code;
}

void setNickname(const std::string& name) {
    std::lock_guard<std::mutex> g(gM);
    gNickname = name.substr(0, 127);
}

int language() {
    std::lock_guard<std::mutex> g(gM);
    return gLanguage;
}

// Returns a copy made under the lock, so a later setNickname cannot change the string the caller
// holds.
std::string nickname() {
    std::lock_guard<std::mutex> g(gM);
    return gNickname;
}

}  // namespace utility
