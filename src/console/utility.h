// Utility: system parameters and module loading. (The install and save dialogs
// live elsewhere.)
#pragma once

#include "console/types.h"

#include <string>

enum : int {
    PSP_SYSTEMPARAM_ID_STRING_NICKNAME = 1,
    PSP_SYSTEMPARAM_ID_INT_ADHOC_CHANNEL = 2,
    PSP_SYSTEMPARAM_ID_INT_WLAN_POWERSAVE = 3,
    PSP_SYSTEMPARAM_ID_INT_DATE_FORMAT = 4,
    PSP_SYSTEMPARAM_ID_INT_TIME_FORMAT = 5,
    PSP_SYSTEMPARAM_ID_INT_TIMEZONE = 6,
    PSP_SYSTEMPARAM_ID_INT_DAYLIGHTSAVINGS = 7,
    PSP_SYSTEMPARAM_ID_INT_LANGUAGE = 8,
    PSP_SYSTEMPARAM_ID_INT_UNKNOWN = 9,  // button convention: 1 = CROSS confirms
};

enum : int {
    PSP_SYSTEMPARAM_LANGUAGE_JAPANESE = 0,
    PSP_SYSTEMPARAM_LANGUAGE_ENGLISH = 1,
    PSP_SYSTEMPARAM_LANGUAGE_CHINESE_SIMPLIFIED = 11,
};

enum : s32 {
    SCE_UTILITY_ERROR_INVALID_ID = s32(0x80110103),
    SCE_UTILITY_ERROR_INVALID_ARG = s32(0x80110102),
    SCE_UTILITY_ERROR_MODULE_LOADED = s32(0x80111102),
    SCE_UTILITY_ERROR_MODULE_NOT_LOADED = s32(0x80111103),
};

int sceUtilityGetSystemParamInt(int id, int* value);
int sceUtilityGetSystemParamString(int id, char* str, int len);

// Module loading: every module loads at once.
int sceUtilityLoadModule(int module);
int sceUtilityUnloadModule(int module);
int sceUtilityLoadAvModule(int module);
int sceUtilityUnloadAvModule(int module);
int sceUtilityLoadUsbModule(int module);
int sceUtilityUnloadUsbModule(int module);
int sceUtilityLoadNetModule(int module);
int sceUtilityUnloadNetModule(int module);

// Host side: the front end sets these from its command line.
namespace utility {

void setLanguage(int code);  // 0..11; others are ignored (default English, 1)
void setNickname(const std::string& name);  // default "Player"
int language();
std::string nickname();

}  // namespace utility
