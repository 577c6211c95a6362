// The cut-scene block format: opcode table, check, assembler and listing. It
// needs nothing but the standard library, so the build's generator uses it too.
#include "matchview/cutscene_block.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Checks cut-scene script blocks, assembles them from text and lists them as text again. A block
// is a header, then for each script its instructions, header and optional rule list, and last a
// table of header offsets. The opcode table gives the name and argument types that the check, the
// assembler and the listing share. The assembler passes its result through evsCheckBlock before
// handing it out, and the listing refuses a block that fails the same check.
struct OpInfo {
    const char* name;
    const char* args;
};
constexpr OpInfo kOps[79] = {
    {"End", ""}, {"Call", "S"}, {"Jump", "S"}, {"JumpIfTrue", "S"}, {"JumpIfFalse", "S"}, {"JumpEither", "SS"},
    {"Goto", "L"}, {"GotoIfTrue", "L"}, {"GotoIfFalse", "L"}, {"GotoEither", "LL"}, {"Label", "L"},
    {"ShotFramed", ""}, {"ShotAnimated", ""}, {"ShotFollow", ""}, {"ShotHold", ""},
    {"AddValueRandom", "II"}, {"AddValueByPriority", "II"}, {"SetFlags", "MMMM"}, {"SetTrackingGain", "D"},
    {"SetDistanceRandom", "DD"}, {"SetDistanceByKind", "I"}, {"SetDistanceRandomNegative", "DD"},
    {"SetTimeRandom", "DD"}, {"SetSubject", "I"}, {"SetSubjectDefault", ""}, {"SetSubjectDefaultTarget", ""},
    {"PickSubjectUnused", "I"}, {"PickSubject", "I"}, {"SetFramingWeights", "DDI"}, {"SetGroupWeight", "D"},
    {"SetLookAt", "I"}, {"SetLookAtDefaultSubject", ""}, {"SetLookAtDefaultTarget", ""}, {"SetOffsetA", "D"},
    {"SetOffsetB", "D"}, {"SetOffsetC", "D"}, {"SetKindFlags5", ""}, {"SetKindFlags3", ""}, {"SetKindFlags1", ""},
    {"SetKindFlags6", ""}, {"SetKindFlags2", ""}, {"SetHeightOdds", "II"}, {"SetPosition", "I"},
    {"PickPositionByDirection", "I"}, {"PickPositionByFacing", "I"}, {"PickPositionNearest", ""},
    {"PickPositionByKind", "I"}, {"SetAnimRandom", "II"}, {"SetAnimFromBaseA", "I"}, {"SetAnimFromBaseB", "I"},
    {"SetAnimDefault", ""}, {"StartCameraAnim", "I"}, {"SetShotOptionRandom", ""},
    {"SetShotOptionIfSubjectFlag", ""}, {"SetZoomMove", "DD"}, {"SetZoomMoveDefault", ""},
    {"SetZoomMoveAuto", "I"}, {"AddRule", "MID"}, {"AddConditions", "MM"}, {"AddActions", "IDID"},
    {"IfFlagsAll", "MMMM"}, {"IfFlagsAny", "MMMM"}, {"IfTimeBetween", "DD"}, {"IfShotCountBetween", "II"},
    {"IfTimeFractionBetween", "DD"}, {"IfVariant", "I"}, {"IfRandomPercent", "I"}, {"IfSubjectValid", ""},
    {"IfDefaultSubjectValid", ""}, {"IfDefaultTargetValid", ""}, {"IfPriorityAtLeast", "I"},
    {"IfBasePriorityAtLeast", "I"}, {"IfPriorityGainAtLeast", "I"}, {"IfBaseRankAtMost", "I"},
    {"IfCameraAnimSetLoaded", ""}, {"IfDefaultCameraAnimNotPlaying", ""}, {"IfDistanceAtLeast", "D"},
    {"IfSituation", "MD"}, {"IfFraming", "MD"},
};
constexpr u32 kOpCount = 79;
// Sizes of EventInstruction, an opcode and four arguments of 4 bytes each, and of EventScript,
// which is 4 + 24 + 4 bytes.
constexpr u32 kInsn = 20, kHeader = 32;

// Puts the value together from bytes, lowest first, so neither the alignment of p nor the byte
// order of the host matters.
u32 rd(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
// Overwrites four bytes that must already exist; put appends them instead.
void wr(std::vector<u8>& v, u32 at, u32 x) {
    for (int i = 0; i < 4; ++i) v[at + i] = u8(x >> (8 * i));
}
void put(std::vector<u8>& v, u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(u8(x >> (8 * i)));
}
// Passes both numbers whatever the format uses; printf functions ignore surplus arguments. Text
// past 159 characters is cut off.
std::string fmt(const char* f, u32 a = 0, u32 b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Opcodes 1-5, Call to JumpEither, are the ones that name other scripts.
bool isRef(u32 op) { return op >= 1 && op <= 5; }

}  // namespace

const char* evsOpName(u32 op) { return op < kOpCount ? kOps[op].name : "?"; }
const char* evsOpArgs(u32 op) { return op < kOpCount ? kOps[op].args : ""; }
int evsOpByName(const char* name) {
    for (u32 i = 0; i < kOpCount; ++i)
        if (std::strcmp(kOps[i].name, name) == 0) return int(i);
    return -1;
}

// Returns an empty string for a good block, else the first problem found. `info` is filled along
// the way, so after a failure it may be half set. The order of the passes matters: header offsets
// first, then each script's contents, then the graph of calls, which relies on checked references.
std::string evsCheckBlock(const u8* b, u32 size, EvsBlockInfo* info) {
    EvsBlockInfo local{};
    EvsBlockInfo& in = info ? *info : local;
    in = EvsBlockInfo{};
    if (!b || size < kEvsBlockHeaderSize) return "block shorter than its header";
    if (rd(b) != kEvsBlockMagic) return "not a script block (bad magic)";
    if (rd(b + 4) != kEvsBlockVersion) return fmt("unknown block version %u", rd(b + 4));
    const u32 count = rd(b + 8), table = rd(b + 12), total = rd(b + 16);
    if (total != size) return fmt("block size field %u differs from the %u bytes given", total, size);
    if (count == 0 || count > kEvsMaxScripts) return fmt("script count %u outside 1-%u", count, kEvsMaxScripts);
    // The table must be the last thing in the block and fill it to the end: 3 scripts in 1000
    // bytes put it at 988.
    if (table % 4 || table < kEvsBlockHeaderSize || table > size || (size - table) / 4 < count || size - table != 4 * count)
        return "header table outside the block";
    in.count = count;
    in.tableOffset = table;
    std::map<u32, u32> index;   // header offset -> script number
    for (u32 i = 0; i < count; ++i) {
        const u32 h = rd(b + table + 4 * i);
        // Leaves room for at least one instruction before the script header, and for the whole
        // header before the table.
        if (h % 4 || h < kEvsBlockHeaderSize + kInsn || h > table - kHeader) return fmt("script %u: header offset outside the scripts", i);
        if (!index.emplace(h, i).second) return fmt("script %u: header listed twice", i);
        in.headers[i] = h;
    }
    // scripts follow each other in table order: array, header, data
    u32 cursor = kEvsBlockHeaderSize;
    for (u32 i = 0; i < count; ++i) {
        const u32 h = in.headers[i], first = rd(b + h);
        // The array must start where the previous script ended and run up to its header in whole
        // 20-byte steps, so three instructions put the header 60 bytes after the first.
        if (first != cursor || first >= h || (h - first) % kInsn) return fmt("script %u: instruction array not where the block puts it", i);
        const char* name = reinterpret_cast<const char*>(b + h + 4);
        const size_t len = strnlen(name, 24);
        // A length of 24 means that no terminator was found; names have 1-23 characters.
        if (len == 0 || len == 24) return fmt("script %u: name empty or not terminated", i);
        for (size_t k = 0; k < len; ++k)
            if (!std::isalnum(u8(name[k])) && name[k] != '_') return fmt("script %u: name has a character other than letters, digits and _", i);
        // Zeros after the name let the duplicate test below compare the whole field.
        for (size_t k = len; k < 24; ++k)
            if (name[k]) return fmt("script %u: bytes after the name", i);
        for (u32 j = 0; j < i; ++j)
            if (std::strncmp(name, reinterpret_cast<const char*>(b + in.headers[j] + 4), 24) == 0)
                return fmt("script %u: name also names script %u", i, j);
        // A script's data runs to the start of the next script's instructions, or to the table for
        // the last one.
        const u32 next = i + 1 < count ? rd(b + in.headers[i + 1]) : table;
        if (next < h + kHeader) return fmt("script %u: overlaps the next script", i);
        in.dataEnd[i] = next;
        const u32 n = (h - first) / kInsn;
        for (u32 k = 0; k < n; ++k) {
            const u8* p = b + first + k * kInsn;
            const u32 op = rd(p);
            if (op >= kOpCount) return fmt("script %u: opcode %u above 78", i, op);
            const char* args = kOps[op].args;
            const u32 na = u32(std::strlen(args));
            for (u32 a = 0; a < 4; ++a) {
                const u32 v = rd(p + 4 + 4 * a);
                // Arguments that the opcode does not read must be zero.
                if (a >= na && v != 0) return fmt("script %u: instruction %u has an argument its opcode does not read", i, k);
                // The index already holds each script's header, so a script may refer to one that
                // comes later in the block.
                if (a < na && args[a] == 'S' && !index.count(v)) return fmt("script %u: instruction %u refers to no script header", i, k);
                // label 0 is none: a jump to it would end the script and re-run it every step
                if (a < na && args[a] == 'L' && v == 0) return fmt("script %u: instruction %u uses label 0", i, k);
            }
            // Only the low byte is tested, so 256 is refused as rank 0 too.
            if ((op == 26 || op == 27) && (rd(p + 4) & 0xff) == 0) return fmt("script %u: instruction %u picks at rank 0", i, k);
            // Ids go up to 29, which stands for no subject. The low byte of -1 is 255, so that is
            // refused.
            if ((op == 23 || op == 30) && (rd(p + 4) & 0xff) > 29) return fmt("script %u: instruction %u names subject id above 29", i, k);
            // The last instruction must be End, so a run cannot fall through into the header.
            // Earlier Ends are allowed.
            if (k + 1 == n && op != 0) return fmt("script %u: missing End", i);
        }
        // data after the header: a priority rule list ending in kind 0, padded with zeros
        if (next > h + kHeader) {
            // Walks the pairs of kind and value until a kind of 0. The end is rounded up to 4
            // bytes: a list at 200 with two rules has its closing pair at 204, ends at 206, and
            // the next script starts at 208.
            u32 q = h + kHeader;
            while (q + 1 < next && b[q] != 0) q += 2;
            if (q + 1 >= next) return fmt("script %u: data after the header is not a rule list", i);
            if (next != ((q + 2 + 3) & ~3u)) return fmt("script %u: bytes after its rule list", i);
            for (u32 z = q + 2; z < next; ++z)
                if (b[z]) return fmt("script %u: bytes after its rule list", i);
        }
        cursor = next;
    }
    // calls nest at most four levels and no script reaches itself by calls or jumps
    std::vector<int> state(count, 0), depth(count, 0);
    std::string err;
    // Depth-first walk that returns how many calls nest below script s, or -1 with err set. State
    // 1 marks a script on the current path, so meeting it again is a loop; state 2 marks a
    // finished one, whose depth is reused.
    auto visit = [&](auto&& self, u32 s) -> int {
        if (state[s] == 2) return depth[s];
        if (state[s] == 1) {
            err = fmt("script %u: reaches itself through calls or jumps", s);
            return -1;
        }
        state[s] = 1;
        int d = 0;
        const u32 h = in.headers[s], first = rd(b + h);
        for (u32 p = first; p < h; p += kInsn) {
            const u32 op = rd(b + p);
            if (!isRef(op)) continue;
            // JumpEither names two scripts, the others one.
            for (u32 a = 0; a < (op == 5 ? 2u : 1u); ++a) {
                const int t = self(self, index[rd(b + p + 4 + 4 * a)]);
                if (t < 0) return -1;
                // Just Call adds a level, since a jump leaves the current script. If A calls B, B
                // jumps to C and C calls D, the depths are D 0, C 1, B 1 and A 2.
                d = std::max(d, t + (op == 1 ? 1 : 0));
            }
        }
        state[s] = 2;
        depth[s] = d;
        return d;
    };
    for (u32 s = 0; s < count; ++s) {
        const int d = visit(visit, s);
        if (d < 0) return err;
        // The outermost script takes a level itself, so the number of nested calls must stay below
        // the limit.
        if (d >= int(kEvsMaxCallLevels)) return fmt("script %u: calls nest past %u levels", s, kEvsMaxCallLevels);
    }
    return {};
}

namespace {

// Base 0 accepts decimal, 0x hex and octal with a leading 0, so "010" is 8. The range covers
// signed and unsigned 32-bit values: -1 and 0xffffffff store the same word.
bool parseInt(const std::string& t, u32* out) {
    if (t.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 0);
    if (*end || v < -2147483648LL || v > 4294967295LL) return false;
    *out = u32(v);
    return true;
}
// "0.95" -> 950, exactly: up to three decimals.
bool parseDecimal(const std::string& t, u32* out) {
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    long long whole = 0, frac = 0;
    int digits = 0, fd = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') whole = whole * 10 + (t[i++] - '0'), ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            // A fourth decimal is refused rather than rounded, so the text and the stored value
            // stay equal.
            if (++fd > 3) return false;
            frac = frac * 10 + (t[i++] - '0');
        }
    }
    if (i != t.size() || (digits == 0 && fd == 0) || whole > 2147483) return false;
    // Brings the fraction to thousandths: "-1.5" has fraction 5, which becomes 500, and gives
    // -1500.
    for (int k = fd; k < 3; ++k) frac *= 10;
    const long long v = whole * 1000 + frac;
    *out = u32(s32(neg ? -v : v));
    return true;
}
// Inverse of parseDecimal. The sign is taken off first, so -500 prints as "-0.500"; the wider type
// lets the lowest 32-bit value be negated.
std::string decimalText(u32 v) {
    const s32 s = s32(v);
    const long long m = s < 0 ? -(long long)s : s;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld.%03lld", s < 0 ? "-" : "", m / 1000, m % 1000);
    return buf;
}

// Commas separate like blanks, so they are optional in the source. A # starts a comment, and
// dropping \r lets files with Windows line ends work.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> t;
    std::string cur;
    for (char c : line) {
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (!cur.empty()) t.push_back(cur), cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) t.push_back(cur);
    return t;
}

}  // namespace

// Reads the source line by line and appends scripts in the order they come. `out` is written only
// on success; on failure `error` gets the reason.
bool evsAssemble(const std::string& src, std::vector<u8>* out, std::string* error) {
    // A script reference still to be filled in. Scripts may be named before they are defined, so
    // the offsets are written once the whole source has been read.
    struct Fix {
        u32 at;
        std::string name;
        int line;
    };
    // Leaves space for the block header, whose fields are known only at the end.
    std::vector<u8> v(kEvsBlockHeaderSize, 0);
    std::vector<u32> headers;
    std::map<std::string, u32> byName;
    std::vector<Fix> fixes;
    std::istringstream in(src);
    std::string line;
    int ln = 0;
    bool open = false;
    std::string name;
    u32 word = 0, first = 0;
    const auto fail = [&](const std::string& m) {
        if (error) *error = "line " + std::to_string(ln) + ": " + m;
        return false;
    };
    while (std::getline(in, line)) {
        ++ln;
        const std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        if (t[0] == "script") {
            if (open) return fail("script inside script " + name);
            if (t.size() != 2 && !(t.size() == 4 && t[2] == "word")) return fail("expected: script NAME [word N]");
            name = t[1];
            // 23 characters leave room for the terminator in the 24-byte field.
            if (name.size() > 23) return fail("script name longer than 23 characters");
            for (char c : name)
                if (!std::isalnum(u8(c)) && c != '_') return fail("script names take letters, digits and _");
            if (byName.count(name)) return fail("script " + name + " defined twice");
            word = 0;
            if (t.size() == 4 && !parseInt(t[3], &word)) return fail("bad word " + t[3]);
            open = true;
            // Where the instructions start; the script's header stores this at "end".
            first = u32(v.size());
            continue;
        }
        if (t[0] == "end") {
            if (!open) return fail("end outside a script");
            if (t.size() != 1) return fail("end takes nothing");
            put(v, 0);   // the closing End (a listing leaves it out)
            for (int a = 0; a < 4; ++a) put(v, 0);
            const u32 h = u32(v.size());
            put(v, first);
            // Starts as zeros, so the unused part of the name passes the check for bytes after the
            // name.
            char nm[24] = {};
            std::memcpy(nm, name.data(), name.size());
            v.insert(v.end(), nm, nm + 24);
            put(v, word);
            byName[name] = h;
            headers.push_back(h);
            if (headers.size() > kEvsMaxScripts) return fail("too many scripts");
            open = false;
            continue;
        }
        if (t[0] == "rules") {
            if (open || headers.empty()) return fail("rules belong after a script's end");
            // If anything follows the last header, that script already has its rule list.
            if (v.size() != headers.back() + kHeader) return fail("one rule list per script");
            if ((t.size() - 1) % 2) return fail("rules come in pairs");
            // The closing pair is written out with both its bytes, as in "rules 3 10 0 0". Its
            // kind must be the plain text 0.
            if (t.size() < 3 || t[t.size() - 2] != "0") return fail("a rule list ends with kind 0");
            for (size_t k = 1; k < t.size(); ++k) {
                u32 x;
                if (!parseInt(t[k], &x) || x > 255) return fail("bad rule byte " + t[k]);
                v.push_back(u8(x));
            }
            while (v.size() % 4) v.push_back(0);
            continue;
        }
        if (!open) return fail("instruction outside a script: " + t[0]);
        const int op = evsOpByName(t[0].c_str());
        if (op < 0) return fail("unknown opcode " + t[0]);
        const char* args = kOps[op].args;
        const size_t na = std::strlen(args);
        if (t.size() - 1 > na) return fail(t[0] + " takes " + std::to_string(na) + " arguments");
        // Arguments may be left out in two cases: instructions that start with a mask need at
        // least one, and opcode 59, AddActions, may take one pair instead of two. The rest are
        // stored as 0.
        if (t.size() - 1 < na && !(args[0] == 'M' && t.size() > 1) && !(op == 59 && t.size() == 3)) {
            return fail(t[0] + " takes " + std::to_string(na) + " arguments");
        }
        const u32 at = u32(v.size());
        put(v, u32(op));
        for (size_t a = 0; a < 4; ++a) {
            u32 x = 0;
            if (a + 1 < t.size()) {
                const std::string& s = t[a + 1];
                if (args[a] == 'S') {
                    if (s.size() < 2 || s[0] != '@') return fail("expected @SCRIPT, not " + s);
                    // Stores 0 for now and remembers where the offset belongs, with the line for
                    // an error message.
                    fixes.push_back({at + 4 + u32(4 * a), s.substr(1), ln});
                } else if (args[a] == 'D') {
                    if (!parseDecimal(s, &x)) return fail("bad decimal " + s + " (at most three decimals)");
                } else if (!parseInt(s, &x)) {
                    return fail("bad number " + s);
                }
            }
            put(v, x);
        }
    }
    if (open) return fail("script " + name + " has no end");
    if (headers.empty()) return fail("no scripts");
    for (const Fix& f : fixes) {
        const auto it = byName.find(f.name);
        if (it == byName.end()) {
            // Makes the message name the line of the reference rather than the last line read.
            ln = f.line;
            return fail("no script named " + f.name);
        }
        wr(v, f.at, it->second);
    }
    const u32 table = u32(v.size());
    for (u32 h : headers) put(v, h);
    wr(v, 0, kEvsBlockMagic);
    wr(v, 4, kEvsBlockVersion);
    wr(v, 8, u32(headers.size()));
    wr(v, 12, table);
    wr(v, 16, u32(v.size()));
    // Catches what the parser does not look at, such as label 0, loops between scripts and calls
    // nested too deep. These messages name the script by number, not the source line.
    const std::string why = evsCheckBlock(v.data(), u32(v.size()), nullptr);
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    *out = std::move(v);
    return true;
}

// Writes the block as source text that evsAssemble can read. A refused block gives an empty
// string, and so does an `only` that matches no script.
std::string evsDisassemble(const u8* b, u32 size, const char* only) {
    EvsBlockInfo info;
    if (!evsCheckBlock(b, size, &info).empty()) return {};
    // Names are collected for each script even when `only` picks one, because its references may
    // point to others.
    std::map<u32, std::string> names;
    for (u32 i = 0; i < info.count; ++i) names[info.headers[i]] = reinterpret_cast<const char*>(b + info.headers[i] + 4);
    std::string o;
    for (u32 i = 0; i < info.count; ++i) {
        const u32 h = info.headers[i];
        const std::string& nm = names[h];
        if (only && nm != only) continue;
        o += "script " + nm;
        // Left out when 0, which is what the assembler stores when no word is given.
        if (const u32 w = rd(b + h + 28)) o += " word " + std::to_string(w);
        o += "\n";
        const u32 first = rd(b + h);
        for (u32 p = first; p < h; p += kInsn) {
            const u32 op = rd(b + p);
            // An End before the last instruction is still printed, so it is not lost when the text
            // is assembled again.
            if (op == 0 && p + kInsn == h) break;   // the closing End is implied by end
            o += "    ";
            o += kOps[op].name;
            const char* args = kOps[op].args;
            for (u32 a = 0; args[a]; ++a) {
                const u32 x = rd(b + p + 4 + 4 * a);
                o += a ? ", " : " ";
                switch (args[a]) {
                case 'S': o += "@" + names[x]; break;
                case 'D': o += decimalText(x); break;
                case 'M': o += fmt("0x%x", x); break;
                // Printed as signed, so 0xffffffff appears as -1; parseInt turns it back into the
                // same word.
                default: o += std::to_string(s32(x)); break;
                }
            }
            o += "\n";
        }
        o += "end\n";
        if (info.dataEnd[i] > h + kHeader) {
            o += "rules";
            // Prints the closing pair too, since the assembler wants it in the text. The zero
            // padding is left out because the assembler adds it.
            for (u32 q = h + kHeader;; q += 2) {
                o += " " + std::to_string(b[q]) + " " + std::to_string(b[q + 1]);
                if (b[q] == 0) break;
            }
            o += "\n";
        }
        o += "\n";
    }
    return o;
}
