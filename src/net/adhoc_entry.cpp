#include "console/log.h"
#include "console/utility.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_game.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/session_records.h"
#include "net/setup_entries.h"

#include <algorithm>
#include <cstring>

namespace {
int gEntryState = 0;   // 0 the entry dialog, 1 the set-up
constexpr int kProfileNameChars = 12;
constexpr size_t kProfileNameBytes = 12;

}  // namespace

// A profile without a name takes the system nickname. The name has one home,
// the profile's name field; the records before it stay as they are.
void adhocNameProfile() {
    if (sessGetName()[0] != 0) return;
    char nick[128] = {};
    if (sceUtilityGetSystemParamString(PSP_SYSTEMPARAM_ID_STRING_NICKNAME, nick, sizeof nick) != 0) return;
    char cut[48];
    adhocCutName(nick, cut, kProfileNameChars);
    // The field holds 12 bytes and a zero: a longer name ends before the
    // character that would cross that.
    size_t n = std::strlen(cut);
    while (n > kProfileNameBytes) {
        --n;
        while (n > 0 && (u8(cut[n]) & 0xC0) == 0x80) --n;
    }
    u8* name = sessProfileBytes() + kSpName;
    std::memset(name, 0, kProfileNameBytes + 1);
    std::memcpy(name, cut, n);
}

int adhocCutName(const char* in, char* out, int chars) {
    int n = 0, bytes = 0;
    while (in[bytes] && n < chars && bytes < 47) {
        int len = 1;
        const u8 c = u8(in[bytes]);
        if ((c & 0xC0) == 0x80 || c >= 0xF8) break;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        int k = 1;
        while (k < len && (u8(in[bytes + k]) & 0xC0) == 0x80) ++k;
        if (k < len || bytes + len > 47) break;   // a cut or broken sequence ends the name
        std::memcpy(out + bytes, in + bytes, len);
        bytes += len;
        ++n;
    }
    out[bytes] = 0;
    return bytes;
}

void adhocCopyName(char* dst, u32 size, const void* src) {
    if (!dst || !size) return;
    char field[48];
    const u32 n = std::min<u32>(size - 1, sizeof field - 1);
    const char* in = static_cast<const char*>(src);
    u32 len = 0;
    while (in && len < n && in[len]) ++len;
    std::memcpy(field, in ? in : "", len);
    field[len] = 0;
    adhocCutName(field, dst, int(n));
}

int adhEntry() {
    if (gEntryState == 0) {
        const int r = mod_adhoc_entry_dialog();
        if (r == -2) return 0;
        if (r == -1) return 1;
        am_role = r == 1 ? 1 : 2;
        adhocNameProfile();
        logf("adhoc: entry as %s", am_role == 1 ? "host" : "client");
        mod_adhoc_set_entry_kind(0);
        mod_adhoc_set_step(MOD_ADHOC_STEP_INIT);
        gEntryState = 1;
        return 0;
    }
    const int r = Mod_AdhocMatching();
    if (r == 0) return 0;
    gEntryState = 0;
    logf("adhoc: set-up ended towards the %s", r == 2 ? "match" : "menu");
    if (r == 2) adhMatchTrafficBegin();
    return r;
}
