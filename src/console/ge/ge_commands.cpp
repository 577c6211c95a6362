// The command decoder: list addressing, calls and register writes.
#include "console/ge/ge_state.h"

#include "console/log.h"
#include "console/memory.h"

#include <cstdarg>
#include <cstdio>

namespace ge {
namespace {

State g_state;
Stats g_stats;
// Set by fail(), also from inside the draw routines, and cleared when the next list starts.
bool g_failed = false;
bool g_execute = true;
bool g_draw = true;

void (*g_finishFn)(int, void*) = nullptr;
void* g_finishArg = nullptr;
void (*g_signalFn)(int, void*) = nullptr;
void* g_signalArg = nullptr;

constexpr int kCallDepth = 8;

// Three axes of three floats, then the translation: elements 0, 4 and 8 are the diagonal, 9 to 11
// stay zero.
void setIdentity4x3(float* m) {
    for (int i = 0; i < 12; ++i) m[i] = 0.0f;
    m[0] = m[4] = m[8] = 1.0f;
}

// BASE supplies address bits 24 to 27: with BASE 0x080000, argument 0x123456 gives 0x08123456, to
// which the offset is added before wrapping to 28 bits.
u32 relAddress(u32 arg) {
    const State& s = g_state;
    return ((((s.reg[BASE] & 0x0F0000u) << 8) | arg) + s.offset) & 0x0FFFFFFFu;
}

// Commands the decoder knows, for the unknown-word counter.
constexpr std::array<bool, 256> makeKnown() {
    std::array<bool, 256> k{};
    constexpr u8 list[] = {
        0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0E, 0x0F,
        0x10, 0x12, 0x13, 0x14, 0x15, 0x16};
    for (u8 c : list) k[c] = true;
    for (int c = 0x17; c <= 0x28; ++c) k[c] = true;
    for (int c = 0x2A; c <= 0x33; ++c) k[c] = true;
    for (int c = 0x36; c <= 0x38; ++c) k[c] = true;
    for (int c = 0x3A; c <= 0x4D; ++c) k[c] = true;
    for (int c = 0x50; c <= 0x51; ++c) k[c] = true;
    for (int c = 0x53; c <= 0x58; ++c) k[c] = true;
    for (int c = 0x5B; c <= 0xB1; ++c) k[c] = true;
    for (int c = 0xB2; c <= 0xB7; ++c) k[c] = true;
    for (int c = 0xB8; c <= 0xD0; ++c) k[c] = true;
    for (int c = 0xD2; c <= 0xEA; ++c) k[c] = true;
    for (int c = 0xEB; c <= 0xEE; ++c) k[c] = true;
    return k;
}
constexpr std::array<bool, 256> kKnown = makeKnown();

}  // namespace

State& state() { return g_state; }
Stats& mutableStats() { return g_stats; }
const Stats& stats() { return g_stats; }
void clearStats() { g_stats = Stats{}; }

void setFinishCallback(void (*fn)(int, void*), void* arg) { g_finishFn = fn; g_finishArg = arg; }
void setSignalCallback(void (*fn)(int, void*), void* arg) { g_signalFn = fn; g_signalArg = arg; }

bool failed() { return g_failed; }

// Only the first failure of a list is logged. The caller must still return by itself: runList sees
// the flag once the current command is over.
void fail(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (!g_failed) logf("ge: list stopped: %s", buf);
    g_failed = true;
}

u8* hostAddress(u32 addr, u32 size) {
    addr &= 0x0FFFFFFFu;
    // An empty range is checked as one byte, so the address itself must still lie in memory.
    if (!mem::contains(addr, size == 0 ? 1 : size)) return nullptr;
    return mem::ptr<u8>(addr);
}

void reset() {
    State& s = g_state;
    const u32 clutVersion = s.clutVersion;   // keeps the expanded palette cache honest across resets
    const u32 hostEpoch = s.hostEpoch;       // and the decoded levels
    s = State{};
    // Counting on from the old value, rather than from the default, keeps a number used before the
    // reset from coming round again.
    s.clutVersion = clutVersion + 1;
    s.hostEpoch = hostEpoch + 1;
    setIdentity4x3(s.world);
    setIdentity4x3(s.view);
    setIdentity4x3(s.tmat);
    for (int i = 0; i < 8; ++i) setIdentity4x3(s.bones + 12 * i);
    for (int i = 0; i < 16; ++i) s.proj[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // Float registers hold the top 24 bits of a float: 1.0f is 0x3F800000 and is stored as
    // 0x3F8000.
    auto f24 = [](float f) { u32 b; std::memcpy(&b, &f, 4); return b >> 8; };
    s.reg[USCALE] = f24(1.0f);
    s.reg[VSCALE] = f24(1.0f);
    s.reg[UOFFSET] = f24(0.0f);
    s.reg[VOFFSET] = f24(0.0f);
    s.reg[XSCALE] = f24(240.0f);
    s.reg[YSCALE] = f24(-136.0f);
    s.reg[ZSCALE] = f24(-32768.0f);
    s.reg[XPOS] = f24(2048.0f);
    s.reg[YPOS] = f24(2048.0f);
    s.reg[ZPOS] = f24(32767.0f);
    // In sixteenths of a pixel. The viewport centre 2048, 2048 less 1808, 1912 falls on 240, 136,
    // the middle of the screen.
    s.reg[OFFSETX] = 1808 << 4;
    s.reg[OFFSETY] = 1912 << 4;
    s.reg[MAXZ] = 0xFFFF;
    // The last column in bits 0 to 9 and the last row from bit 10, both inclusive.
    s.reg[SCISSOR2] = (271u << 10) | 479u;
    s.reg[REGION2] = (271u << 10) | 479u;
    s.reg[FPF] = 1;
    s.reg[FBW] = 512;
    s.reg[ZBW] = 512;
    // Leaves 0x88000 bytes below the depth buffer, exactly two 512 x 272 frames of two bytes a
    // pixel.
    s.reg[ZBP] = 0x088000;
    s.reg[ALA] = 0xFF;
    // Three divisions a span in u and in v, so a patch of 4 x 4 control points is evaluated at 4 x
    // 4 points.
    s.reg[PSUB] = 3 | (3 << 8);
    s.reg[ATST] = 1 | (0xFF << 16);   // always
    s.reg[ZTST] = 1;
    s.reg[STST] = 1 | (0xFF << 16);
    s.reg[TSIZE0] = 0;
    s.reg[TFUNC] = 0;
    s.reg[CMODE] = 0xFF << 8;
    for (int i = 0; i < 4; ++i) s.reg[LCA0 + 3 * i] = f24(1.0f);
}

void setExecute(bool on) { g_execute = on; }
void setDraw(bool on) { g_draw = on; }
bool drawing() { return g_draw; }

// Takes one word a turn: fetch, store the argument in its register, then act on it. The loop is
// left by END, or by the failure flag tested before each word.
ListResult runList(u32 addr) {
    State& s = g_state;
    g_failed = false;
    g_stats.lists++;
    if (!g_execute) return ListResult::Done;
    u32 pc = addr & 0x0FFFFFFFu;
    struct Frame { u32 pc, offset, base; };
    Frame stack[kCallDepth];
    int depth = 0;
    u32 executed = 0;
    // Memory may have been rewritten since the last list, so what was decoded from it must not be
    // taken as current.
    ++s.hostEpoch;
    s.offset = 0;        // every list starts with its own addressing
    s.reg[BASE] = 0;

    // the memory range the list runs in, checked when it leaves it (a jump, a call, a return or its end)
    u32 lo = 0, span = 0;
    while (!g_failed) {
        // The subtraction is unsigned, so a pc below lo wraps to a huge value and one comparison
        // covers both ends. The span starts at 0, which sends the first word through the full
        // check.
        if (pc - lo >= span || (pc & 3)) {
            if (!hostAddress(pc, 4) || (pc & 3)) { fail("read of list word at 0x%08x outside memory", pc); break; }
            const bool edram = pc >= mem::kEdramBase && pc < mem::kEdramEnd;
            lo = edram ? mem::kEdramBase : mem::kMainBase;
            // Less 3, so that all four bytes of the last accepted word lie inside the range.
            span = (edram ? mem::kEdramEnd : mem::kMainEnd) - 3 - lo;
        }
        // Counts words in called lists too, and ends a list that jumps round in a circle.
        if (++executed > kMaxWordsPerList) { fail("no END within %u words (list 0x%08x)", kMaxWordsPerList, addr); break; }
        const u32 w = rdU32(mem::ptr<u8>(pc));
        const u32 here = pc;
        // Advanced before the command runs: CALL saves the word after itself, and a jump simply
        // overwrites pc.
        pc += 4;
        const u8 cmd = u8(w >> 24);
        const u32 arg = w & 0xFFFFFFu;
        g_stats.words++;
        if (!kKnown[cmd]) { g_stats.unknownCommands++; continue; }
        // Stored before the switch, so most registers, BASE among them, need no case of their own.
        s.reg[cmd] = arg;

        switch (cmd) {
        case NOP: break;
        // Resolved now: a later BASE or OFFSET does not move an address already set.
        case VADDR: s.vaddr = relAddress(arg); break;
        case IADDR: s.iaddr = relAddress(arg); break;
        case PRIM: drawPrimitive((arg >> 16) & 7, arg & 0xFFFF); break;
        case SPLINE: drawSpline(arg); break;
        case BEZIER: case BBOX: case BJUMP: break;   // not used by this program's lists
        case JUMP: pc = relAddress(arg); break;
        case CALL:
            if (depth == kCallDepth) { fail("call stack overflow at 0x%08x", here); break; }
            // Offset and BASE are saved with the return address, so a called list may set its own
            // addressing; its other register writes outlast the return.
            stack[depth++] = {pc, s.offset, s.reg[BASE]};
            pc = relAddress(arg);
            break;
        case RET:
            if (depth == 0) { fail("return without a call at 0x%08x", here); break; }
            --depth;
            pc = stack[depth].pc;
            s.offset = stack[depth].offset;
            s.reg[BASE] = stack[depth].base;
            break;
        case END:
            return g_failed ? ListResult::Stopped : ListResult::Done;
        case SIGNAL:
            if (g_signalFn) g_signalFn(int(arg & 0xFFFF), g_signalArg);
            // The callback may have changed memory that was already decoded.
            ++s.hostEpoch;
            break;
        case FINISH:
            if (g_finishFn) g_finishFn(int(arg & 0xFFFF), g_finishArg);
            ++s.hostEpoch;
            break;
        case OFFSET: s.offset = arg << 8; break;
        // Makes later addresses relative to this word: with BASE 0 and ORIGIN at 0x08800010, a
        // JUMP of 0x40 goes to 0x08800050.
        case ORIGIN: s.offset = here; break;
        // Matrices are loaded by setting an index, then sending one float a word; the index steps
        // on and wraps, so it never leaves the array.
        case WMS: s.worldIdx = arg % 12; break;
        case WORLD: s.world[s.worldIdx] = argFloat(arg); s.worldIdx = (s.worldIdx + 1) % 12; break;
        case VMS: s.viewIdx = arg % 12; break;
        case VIEW: s.view[s.viewIdx] = argFloat(arg); s.viewIdx = (s.viewIdx + 1) % 12; break;
        case PMS: s.projIdx = arg % 16; break;
        case PROJ: s.proj[s.projIdx] = argFloat(arg); s.projIdx = (s.projIdx + 1) % 16; break;
        case TMS: s.tmatIdx = arg % 12; break;
        case TMATRIX: s.tmat[s.tmatIdx] = argFloat(arg); s.tmatIdx = (s.tmatIdx + 1) % 12; break;
        // Eight bone matrices of 12 floats in one run: index 12 starts the second.
        case BOFS: s.boneIdx = arg % 96; break;
        case BONE: s.bones[s.boneIdx] = argFloat(arg); s.boneIdx = (s.boneIdx + 1) % 96; break;
        case CLOAD: loadClut(); break;
        default:
            if (cmd >= MW0 && cmd < MW0 + 8) s.morphWeight[cmd - MW0] = argFloat(arg);
            break;
        }
    }
    // Reached only through a failure, since END returns from inside the loop.
    g_stats.stoppedLists++;
    return ListResult::Stopped;
}

}  // namespace ge

void* sceGeEdramGetAddr() { return mem::ptr<void>(mem::kEdramBase); }
u32 sceGeEdramGetSize() { return mem::kEdramEnd - mem::kEdramBase; }
