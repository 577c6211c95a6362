/*
 * Gives access to the user data record, the league names and the stadium names held in database
 * slots. User-record calls go through user(), which turns a byte offset into a pointer, or null
 * while there is no record; setters then do nothing and value getters answer a fallback. League
 * calls map the league number first, then choose between an edited name in the league record and
 * the default message text. Stadium calls index 61-byte name fields, which are followed by one
 * flag byte per stadium.
 */
#include "football/user_data.h"

#include "console/memory.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_convert.h"
#include "runtime/settings.h"

#include <cstring>

namespace {

constexpr u32 kSettingsAt = 776;
// 984 is 12 bytes into the block at 972, the same distance at which dbProfileKeyNameText finds a
// key's name.
constexpr u32 kProfileNameAt = 984;
constexpr u32 kProfileNameChars = 16;
// Room for fifteen characters of three UTF-8 bytes each and a terminator: 15 * 3 + 1 = 46.
constexpr u32 kNameOutSize = 46;
constexpr u32 kLeagueNameAt = 21;
constexpr u32 kLeagueFlagAt = 83;
// The flags start right behind the names, at 24 * 61 = 1464.
constexpr u32 kStadiumFlagsAt = kStadiumCount * kStadiumNameSize;

// The second message id of each league's default name; leagues 29 and 30 have
// a first id of their own.
constexpr u32 kLeagueMsg[kLeagueCount] = {
    0x660000, 0x660069, 0x66006a, 0x66006b, 0x66006c, 0x66006d, 0x66006e, 0x660065, 0x660066, 0x660067,
    0x660068, 0x6600b3, 0x6600b2, 0x6600b4, 0x6600b5, 0x6600b6, 0x660094, 0x660086, 0x660087, 0x660088,
    0x660083, 0x660085, 0x660084, 0x660001, 0x660002, 0x660003, 0x660004, 0x660034, 0x660007, 0x6600ce,
    0x6600cd, 0x66008e, 0x66008d, 0x660045, 0x6600d4, 0x660006, 0x6600f2};

// The built-in name of stadium 23: one for language 5, one for the others.
constexpr const char* kStadium23[2] = {"Lantern Hill Ground", "Tomoshibi Hill Ground"};

// One buffer serves the whole run, so each dbNameSlotDefaultText call that finds a name overwrites
// the text returned by the one before.
char* textBuffer() {
    static char* buf = static_cast<char*>(mem::staticAlloc(kStadiumNameSize + 1));
    return buf;
}

// A stored 61-byte name, terminated whatever the field holds.
const char* storedName(const u8* field) {
    char* out = textBuffer();
    std::memcpy(out, field, kStadiumNameSize);
    out[kStadiumNameSize - 1] = 0;
    return out;
}

// Clearing first and copying at most 60 bytes keeps the last byte zero; null text gives an empty
// name. The text must not lie inside the field, because it is read after the clearing.
void copyName(u8* field, const char* text) {
    std::memset(field, 0, kStadiumNameSize);
    if (text) std::memcpy(field, text, strnlen(text, kStadiumNameSize - 1));
}

u8* user(u32 offset) {
    u8* u = dbUserData();
    return u ? u + offset : nullptr;
}

}  // namespace

u8* dbUserDataRecord() { return dbUserData(); }
// An index of 8 or more falls back to entry 0. The eight entries fill bytes 96 to 527, and the
// controller records follow at 528.
u8* dbUserDataStrategyKeys(u32 n) { return user(96 + (n < 8 ? n : 0) * 54); }
u8* dbUserDataControllerRecord(u32 n) { return user(kUserControllerAt + (n < 8 ? n : 0) * kUserControllerSize); }
u8* dbUserDataMatchOptions() { return user(720); }
u8* dbUserDataSoundSettings() { return user(761); }
DbUserSettings* dbUserDataSettings() { return reinterpret_cast<DbUserSettings*>(user(kSettingsAt)); }
u8* dbUserDataBlock844() { return user(844); }
u8* dbUserDataBlock972() { return user(972); }
u8* dbUserDataBlock1020() { return user(1020); }

u32 dbUserPlayTime() {
    const u8* b = dbUserDataBlock972();
    return b ? rdU32(b) : 0;
}

void dbSetUserPlayTime(u32 seconds) {
    if (u8* b = dbUserDataBlock972()) wrU32(b, seconds);
}

void dbSetLanguage(u32 language) {
    if (u8* u = user(812)) *u = u8(language);
}

// Without user data the answer comes from runtime setting 1 instead.
u32 dbSystemLanguage() {
    const u8* u = user(813);
    return u ? *u : cfgGet(1);
}

// Only a stored 1 counts as on; any other byte reads as 0.
int dbUserSwitch(u32 which) {
    const u8* u = user(which ? 811 : 810);
    return u && *u == 1 ? 1 : 0;
}

void dbSetUserSwitch(u32 which, u32 value) {
    if (u8* u = user(which ? 811 : 810)) *u = value == 1 ? 1 : 0;
}

void dbSetUserByte798(u8 value) {
    if (u8* u = user(798)) *u = value;
}

void dbSetUserByte799(u8 value) {
    if (u8* u = user(799)) *u = value;
}

// Bits are only ever added here; a bit number above 7 is ignored.
void dbSetUserFlag817(u32 bit) {
    if (u8* u = user(817); u && bit < 8) *u = u8(*u | 1u << bit);
}

void dbSetUserName(const char* utf8) {
    u8* u = user(kProfileNameAt);
    if (!u) return;
    // All 32 bytes are wiped so that a shorter name leaves nothing of the old one behind.
    std::memset(u, 0, 2 * kProfileNameChars);
    cnvUtf8ToUcs2At(utf8, u, kProfileNameChars);
}

void dbUserNameText(char* out) {
    if (!out) return;
    // The text is emptied first, so the caller has a valid string even without user data.
    out[0] = 0;
    if (const u8* u = user(kProfileNameAt)) cnvUcs2ToUtf8N(u, kProfileNameChars, out, kNameOutSize);
}

void dbProfileKeyNameText(const u8* key, char* out) {
    if (!out) return;
    out[0] = 0;
    if (key) cnvUcs2ToUtf8N(key + 12, kProfileNameChars, out, kNameOutSize);
}

// The first 12 bytes must match exactly, while the names are compared as converted text. A null
// key equals nothing, not even another null.
int dbProfileKeysEqual(const u8* a, const u8* b) {
    if (!a || !b || std::memcmp(a, b, 12) != 0) return 0;
    char na[kNameOutSize], nb[kNameOutSize];
    dbProfileKeyNameText(a, na);
    dbProfileKeyNameText(b, nb);
    return std::strcmp(na, nb) == 0 ? 1 : 0;
}

void dbUserDataNop() {}

// ---- leagues

u32 dbLeagueIdMapped(u32 league) {
    // Leagues 11 to 15 share the records of others: 11 becomes 4 and 13 becomes 6. No result lies
    // in 11 to 15 itself, so mapping an id twice is harmless.
    static constexpr u8 kAlias[5] = {4, 1, 6, 2, 5};
    return league >= 11 && league <= 15 ? kAlias[league - 11] : league;
}

// An id out of range lands on record 0, so the name functions check the range themselves before
// they read or write through this pointer.
u8* dbLeagueRecord(u32 league) {
    u8* recs = dbLeagueRecords();
    if (!recs) return nullptr;
    const u32 id = dbLeagueIdMapped(league);
    return recs + (id < kLeagueCount ? id : 0) * kLeagueRecordSize;
}

namespace {

// The id must already be mapped and below kLeagueCount. A missing message becomes an empty string,
// which lets dbSetLeagueName compare against it without a null test.
const char* leagueDefault(u32 id, bool mapped) {
    const u32 msg = kLeagueMsg[id];
    const char* t = mapped ? msgGetTextMapped(msg) : msgGetText(msg);
    return t ? t : "";
}

const char* leagueName(u32 league, bool mapped) {
    const u32 id = dbLeagueIdMapped(league);
    if (id >= kLeagueCount) return nullptr;
    const u8* r = dbLeagueRecord(id);
    // An edited name is returned as a pointer into the record, so a later dbSetLeagueName changes
    // the text behind it.
    if (r && r[kLeagueFlagAt]) return reinterpret_cast<const char*>(r + kLeagueNameAt);
    return leagueDefault(id, mapped);
}

}  // namespace

const char* dbLeagueNameImpl(u32 league, u32) { return leagueName(league, false); }
const char* dbLeagueName(u32 league) { return leagueName(league, false); }
const char* dbLeagueNameMapped(u32 league) { return leagueName(league, true); }

const char* dbLeagueNameMsgText(u32 league, u32 which) {
    const u32 id = dbLeagueIdMapped(league);
    if (id >= kLeagueCount) return nullptr;
    // Leagues 29 and 30 share one message for `which` 0; edited names are not looked at.
    const u32 msg = which == 0 && (id == 29 || id == 30) ? 0x660004 : kLeagueMsg[id];
    return msgGetText(msg);
}

u8 dbLeagueNameEdited(u32 league, u32) {
    if (dbLeagueIdMapped(league) >= kLeagueCount) return 0;
    const u8* r = dbLeagueRecord(league);
    return r ? r[kLeagueFlagAt] : 0;
}

// Only the flag changes. Setting it makes the name functions return whatever the field holds at
// that moment.
void dbSetLeagueNameEdited(u32 league, u32, u8 value) {
    if (dbLeagueIdMapped(league) >= kLeagueCount) return;
    if (u8* r = dbLeagueRecord(league)) r[kLeagueFlagAt] = value;
}

int dbSetLeagueName(u32 league, u32, const char* text, u32 reset) {
    const u32 id = dbLeagueIdMapped(league);
    if (id >= kLeagueCount) return 0;
    u8* r = dbLeagueRecord(id);
    if (!r) return 0;
    const char* dflt = leagueDefault(id, false);
    // Text equal to the default in its first 60 bytes, all that copyName would keep, does not
    // count as an edit.
    const bool own = !reset && text && std::strncmp(text, dflt, kStadiumNameSize - 1) != 0;
    r[kLeagueFlagAt] = own ? 1 : 0;
    copyName(r + kLeagueNameAt, own ? text : dflt);
    return 1;
}

// ---- stadiums

void dbUserNamesTerminate(u8* slot, u32 which) {
    if (!slot) return;
    // For stadium 1 this clears byte 61 + 60 = 121, the last of its field.
    if (which == DB_SLOT_STADIUM_NAMES)
        for (u32 n = 0; n < kStadiumCount; ++n) slot[n * kStadiumNameSize + kStadiumNameSize - 1] = 0;
    if (which == DB_SLOT_LEAGUES)
        for (u32 n = 0; n < kLeagueCount; ++n) slot[n * kLeagueRecordSize + kLeagueNameAt + kStadiumNameSize - 1] = 0;
}

// Names in the slot end inside their fields (terminated when installed and
// by every setter), so each call answers its own name.
const char* dbNameSlotText(u32 n) {
    const u8* b = dbNameSlots();
    return b && n < kStadiumCount ? reinterpret_cast<const char*>(b + n * kStadiumNameSize) : nullptr;
}

const char* dbNameSlotTextOrDefault(u32 n) {
    // Stadium 23 never shows its slot text; its name follows the language setting.
    if (n == kStadiumCount - 1) return kStadium23[cfgGet(1) == 5 ? 0 : 1];
    return dbNameSlotText(n);
}

int dbSetNameSlotText(u32 n, const char* text) {
    u8* b = dbNameSlots();
    if (!b || n >= kStadiumCount || !text) return 0;
    copyName(b + n * kStadiumNameSize, text);
    return 1;
}

void dbSetNameSlotFlag(u32 n, u8 value) {
    if (u8* b = dbNameSlots(); b && n < kStadiumCount) b[kStadiumFlagsAt + n] = value;
}

const char* dbNameSlotDefaultText(u32 n) {
    const u8* d = dbLangNameSlotDefaults();
    return d && n < kStadiumCount ? storedName(d + n * kStadiumNameSize) : nullptr;
}
