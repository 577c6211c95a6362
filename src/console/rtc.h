// The real-time clock: local date-time and ticks (microseconds since 0001-01-01).
// Deterministic runs read a fixed start date plus the system time; with the
// host clock (realtime) they read the host's local time.
#pragma once

#include "console/types.h"

struct ScePspDateTime {
    u16 year;
    u16 month;
    u16 day;
    u16 hour;
    u16 minute;
    u16 second;
    u32 microsecond;
};
static_assert(sizeof(ScePspDateTime) == 16);

enum : s32 {
    SCE_RTC_ERROR_INVALID_POINTER = s32(0x80000103),
    SCE_RTC_ERROR_INVALID_VALUE = s32(0x800001FE),
};

int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time);
int sceRtcGetCurrentClock(ScePspDateTime* time, int tzMinutes);  // UTC plus tzMinutes
int sceRtcGetCurrentTick(u64* tick);                              // UTC
int sceRtcGetTick(const ScePspDateTime* time, u64* tick);
int sceRtcSetTick(ScePspDateTime* time, const u64* tick);
u32 sceRtcGetTickResolution();
int sceRtcConvertUtcToLocalTime(const u64* utc, u64* local);
int sceRtcConvertLocalTimeToUTC(const u64* local, u64* utc);
int sceRtcCheckValid(const ScePspDateTime* time);  // 0 valid, negative otherwise
int sceRtcIsLeapYear(int year);
int sceRtcGetDaysInMonth(int year, int month);
int sceRtcGetDayOfWeek(int year, int month, int day);  // 0 Sunday
int sceRtcTickAddSeconds(u64* dest, const u64* src, s64 seconds);

// Host side.
namespace rtc {

// The date a deterministic run starts at (local time, which equals UTC there).
ScePspDateTime fixedStart();
void setFixedStart(const ScePspDateTime& start);

}  // namespace rtc
