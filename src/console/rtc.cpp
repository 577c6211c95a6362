/*
 * Converts between calendar dates and microsecond ticks, and answers the clock queries. Both
 * directions go through a day count: toTick uses daysFromCivil, and fromTick uses its inverse,
 * civilFromDays. currentUtcTick is the one source of the present time, either the host's clock or
 * gStart plus the kernel's system time, and the local-time calls add localOffset to it. gStart is
 * the only shared state and is guarded by gM.
 */
#include "console/rtc.h"

#include "console/kernel.h"

#include <ctime>
#include <mutex>

namespace {

constexpr u64 kUsPerDay = 86400ull * 1000000ull;

std::mutex gM;
ScePspDateTime gStart{2010, 6, 1, 12, 0, 0, 0};

// 2000 is a leap year, 1900 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so callers must have checked that it is 1-12.
int daysIn(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 to y-m-d (proleptic Gregorian).
s64 daysFromCivil(s64 y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    s64 era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    // Days since 1 March: that day gives 0, and 1 January (month index 10) gives 1532 / 5 = 306.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 0001-01-01 the year is 0, doe is 306, and 306 - 719468 + 719162 = 0.
    return era * 146097 + s64(doe) - 719468 + 719162;  // 719162: days from 0001-01-01 to 1970-01-01
}

void civilFromDays(s64 z, int& y, int& m, int& d) {
    z += 719468 - 719162;
    s64 era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    // The leap days are taken out before dividing by 365. Day 1460 is the 29 February that ends
    // the fourth year: 1459 / 365 = 3, where 1460 / 365 would already give 4.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    s64 yy = s64(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// The month is tested before daysIn uses it as an index.
bool valid(const ScePspDateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysIn(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
           t.microsecond < 1000000;
}

// Expects a valid date; from year 1 on the day count is not negative, so the unsigned cast holds.
u64 toTick(const ScePspDateTime& t) {
    u64 days = u64(daysFromCivil(t.year, t.month, t.day));
    return days * kUsPerDay + ((u64(t.hour) * 60 + t.minute) * 60 + t.second) * 1000000ull + t.microsecond;
}

ScePspDateTime fromTick(u64 tick) {
    ScePspDateTime t{};
    int y, m, d;
    civilFromDays(s64(tick / kUsPerDay), y, m, d);
    u64 rest = tick % kUsPerDay;
    t.year = u16(y);
    t.month = u16(m);
    t.day = u16(d);
    t.microsecond = u32(rest % 1000000);
    rest /= 1000000;
    t.second = u16(rest % 60);
    t.minute = u16(rest / 60 % 60);
    t.hour = u16(rest / 3600);
    return t;
}

// Local-time offset of the host in microseconds (0 in deterministic runs).
s64 localOffset() {
    if (!kernel::realtime()) return 0;
    std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    return s64(lt.tm_gmtoff) * 1000000;
}

u64 currentUtcTick() {
    if (kernel::realtime()) {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        // The host counts from 1970, so the ticks up to that date are added.
        u64 epoch = u64(daysFromCivil(1970, 1, 1)) * kUsPerDay;
        return epoch + u64(ts.tv_sec) * 1000000ull + u64(ts.tv_nsec / 1000);
    }
    std::lock_guard<std::mutex> g(gM);
    return toTick(gStart) + sceKernelGetSystemTimeWide();
}

}  // namespace

int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time) {
    if (!time) return SCE_RTC_ERROR_INVALID_POINTER;
    *time = fromTick(u64(s64(currentUtcTick()) + localOffset()));
    return 0;
}

int sceRtcGetCurrentClock(ScePspDateTime* time, int tzMinutes) {
    if (!time) return SCE_RTC_ERROR_INVALID_POINTER;
    *time = fromTick(u64(s64(currentUtcTick()) + s64(tzMinutes) * 60 * 1000000));
    return 0;
}

int sceRtcGetCurrentTick(u64* tick) {
    if (!tick) return SCE_RTC_ERROR_INVALID_POINTER;
    *tick = currentUtcTick();
    return 0;
}

int sceRtcGetTick(const ScePspDateTime* time, u64* tick) {
    if (!time || !tick) return SCE_RTC_ERROR_INVALID_POINTER;
    if (!valid(*time)) return SCE_RTC_ERROR_INVALID_VALUE;
    *tick = toTick(*time);
    return 0;
}

int sceRtcSetTick(ScePspDateTime* time, const u64* tick) {
    if (!time || !tick) return SCE_RTC_ERROR_INVALID_POINTER;
    // The limit is one microsecond past the end of 9999, so the resulting date still passes
    // valid().
    if (*tick >= toTick(ScePspDateTime{9999, 12, 31, 23, 59, 59, 999999}) + 1) return SCE_RTC_ERROR_INVALID_VALUE;
    *time = fromTick(*tick);
    return 0;
}

u32 sceRtcGetTickResolution() { return 1000000; }

int sceRtcConvertUtcToLocalTime(const u64* utc, u64* local) {
    // The offset is the one in force at the time of the call. The reverse conversion subtracts the
    // same, so a round trip gives the tick back while the offset stands.
    if (!utc || !local) return SCE_RTC_ERROR_INVALID_POINTER;
    *local = u64(s64(*utc) + localOffset());
    return 0;
}

int sceRtcConvertLocalTimeToUTC(const u64* local, u64* utc) {
    if (!utc || !local) return SCE_RTC_ERROR_INVALID_POINTER;
    *utc = u64(s64(*local) - localOffset());
    return 0;
}

int sceRtcCheckValid(const ScePspDateTime* time) {
    if (!time) return SCE_RTC_ERROR_INVALID_POINTER;
    return valid(*time) ? 0 : SCE_RTC_ERROR_INVALID_VALUE;
}

int sceRtcIsLeapYear(int year) { return leap(year) ? 1 : 0; }

int sceRtcGetDaysInMonth(int year, int month) {
    if (year < 1 || month < 1 || month > 12) return SCE_RTC_ERROR_INVALID_VALUE;
    return daysIn(year, month);
}

// Day 0 was a Monday, so adding 1 makes Sunday 0: 1970-01-01 is day 719162, and 719163 % 7 = 4, a
// Thursday.
int sceRtcGetDayOfWeek(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return SCE_RTC_ERROR_INVALID_VALUE;
    // 0001-01-01 was a Monday.
    return int((daysFromCivil(year, unsigned(month), unsigned(day)) + 1) % 7);
}

int sceRtcTickAddSeconds(u64* dest, const u64* src, s64 seconds) {
    if (!dest || !src) return SCE_RTC_ERROR_INVALID_POINTER;
    *dest = u64(s64(*src) + seconds * 1000000);
    return 0;
}

namespace rtc {

ScePspDateTime fixedStart() {
    std::lock_guard<std::mutex> g(gM);
    return gStart;
}

void setFixedStart(const ScePspDateTime& start) {
    // An invalid date is ignored, so toTick(gStart) can rely on a valid one.
    if (!valid(start)) return;
    std::lock_guard<std::mutex> g(gM);
    gStart = start;
}

}  // namespace rtc
