// Command lists as model data carry them (call stub, bone slots, ORIGIN-relative
// vertices) and malformed lists that must stop without harm.
#include "ge_test_support.h"
#include "ge_asm.h"

#include <vector>

using namespace getest;

namespace {

constexpr u32 kWeights16 = 0x400;
constexpr u32 kPos16 = 0x100;

// A strip from x = -4 to 4, y -0.5..0.5 in units of 1/8 (the bones scale by 8),
// bound to bone 0 on the left and bone 1 on the right.
u32 writeStripVertices(u32 at) {
    struct V { u16 w0, w1; s16 x, y, z; };
    static_assert(sizeof(V) == 10);
    u32 p = at;
    for (int i = 0; i <= 8; ++i) {
        const float x = float(i - 4);
        const float w1 = std::clamp((x + 1.0f) / 2.0f, 0.0f, 1.0f);
        for (float y : {-0.5f, 0.5f}) {
            V v{u16(std::lround((1.0f - w1) * 32768.0f)), u16(std::lround(w1 * 32768.0f)),
                s16(x / 8.0f * 32767.0f), s16(y / 8.0f * 32767.0f), 0};
            std::memcpy(mem::ptr<u8>(p), &v, sizeof v);
            p += sizeof v;
        }
    }
    return 18;
}

void boneMatrix(float ty, float* m) {
    const float v[12] = {8, 0, 0, 0, 8, 0, 0, 0, 8, 0, ty, 10};
    std::memcpy(m, v, sizeof v);
}

void expectBentStrip() {
    EXPECT_RGB(160, 136, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(320, 136, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(320, 64, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(240, 100, (Rgb{255, 255, 255}), 0);
}

void redMarker() {
    struct SV { s16 x, y, z; };
    auto* v = static_cast<SV*>(sceGuGetMemory(12));
    v[0] = {0, 0, 0};
    v[1] = {10, 10, 0};
    sceGuColor(0xFF0000FF);
    sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
}

}  // namespace

TEST(GeList, MeshListRunsThroughTheCallStubAndBoneSlots) {
    // The mesh list lies in the model block, after its vertices; once in main
    // memory after the frame list's memory, once in EDRAM (a negative distance).
    for (u32 model : {0x09400000u, 0x04150000u}) {
        freshConsole();
        const u32 verts = model;
        const u32 meshList = model + 0x200;
        const u32 count = writeStripVertices(verts);
        geasm::GeAsm a(meshList);
        a.base(0);
        a.boneCall(0, 0);   // joint bone 0 from slot 0
        a.boneCall(1, 1);   // joint bone 1 from slot 1
        a.origin();
        a.vtype(kWeights16 | u32(GU_WEIGHTS(2)) | kPos16);
        a.vaddrRel(verts);
        a.prim(GU_TRIANGLE_STRIP, count);
        a.ret();
        a.emit();

        runList([&] {
            setCamera();
            sceGuColor(0xFFFFFFFF);
            // bone command block: 2 slots, 256-aligned inside list memory
            const u32 raw = mem::addrOf(sceGuGetMemory(2 * 64 + 256));
            const u32 block = (raw + 255) & ~255u;
            float m[12];
            boneMatrix(0.0f, m);
            geasm::writeBoneSlot(block, m);
            boneMatrix(-3.0f, m);
            geasm::writeBoneSlot(block + 64, m);
            // the 12-byte stub: BASE with bits 24-31 of d, OFFSET = block, JUMP with the low 24 bits
            const u32 d = meshList - block;
            u32* stub = static_cast<u32*>(sceGuGetMemory(12));
            stub[0] = 0x10000000u | ((d >> 24) << 16);
            stub[1] = 0x13000000u | (block >> 8);
            stub[2] = 0x08000000u | (d & 0xFFFFFF);
            sceGuCallList(stub);
            // back in the frame list: absolute addressing works again
            redMarker();
        });
        EXPECT_EQ(ge::stats().stoppedLists, 0u) << std::hex << model;
        expectBentStrip();
        EXPECT_RGB(5, 5, (Rgb{255, 0, 0}), 0);
    }
}

TEST(GeList, UnknownCommandsAreCountedAndSkipped) {
    freshConsole();
    geasm::GeAsm a(kList + 0x1000);
    a.word(0x03, 0x123456);
    a.word(0x11, 0);
    a.word(0xF0, 7);
    a.word(0xD3, 0);   // a known word in between
    a.finishEnd();
    a.emit();
    const u64 before = ge::stats().unknownCommands;
    EXPECT_EQ(ge::runList(a.addr()), ge::ListResult::Done);
    EXPECT_EQ(ge::stats().unknownCommands - before, 3u);
}

TEST(GeList, MalformedListsStopWithALoggedErrorAndLaterListsRun) {
    struct Case {
        const char* what;
        const char* logged;
        void (*build)(geasm::GeAsm&);
    } cases[] = {
        {"jump outside memory", "outside memory", [](geasm::GeAsm& a) { a.base(0); a.jump(0x000100); }},
        {"runaway without END", "no END", [](geasm::GeAsm& a) { a.jumpAbs(a.here()); }},
        {"vertex count past memory", "runs outside memory", [](geasm::GeAsm& a) {
             a.vtype(GU_VERTEX_16BIT | GU_TRANSFORM_2D);
             a.vaddr(mem::kMainEnd - 60);
             a.prim(GU_SPRITES, 1000);
             a.end();
         }},
        {"index list past memory", "runs outside memory", [](geasm::GeAsm& a) {
             a.vtype(GU_VERTEX_16BIT | GU_TRANSFORM_2D | GU_INDEX_16BIT);
             a.vaddr(kData);
             a.iaddr(mem::kEdramEnd - 4);
             a.prim(GU_SPRITES, 8);
             a.end();
         }},
        {"texture outside memory", "texture level 0", [](geasm::GeAsm& a) {
             a.enable(0x1E, true);
             a.word(0xC3, GU_PSM_8888);
             a.word(0xA0, 0x100000);
             a.word(0xA8, 0x0A0000 | 64);   // address bits 24-27: 0x0A100000 is not console memory
             a.word(0xB8, 6 | 6 << 8);
             a.vtype(GU_TEXTURE_16BIT | GU_VERTEX_16BIT | GU_TRANSFORM_2D);
             a.vaddr(kData);
             a.prim(GU_SPRITES, 2);
             a.end();
         }},
        {"palette outside memory", "palette", [](geasm::GeAsm& a) {
             a.word(0xB0, 0);
             a.word(0xB1, 0);
             a.word(0xC4, 32);
             a.end();
         }},
        {"32-bit indices", "no valid index size", [](geasm::GeAsm& a) {
             a.vtype(GU_VERTEX_16BIT | GU_TRANSFORM_2D | (3 << 11));
             a.vaddr(kData);
             a.iaddr(kData);
             a.prim(GU_TRIANGLES, 3);
             a.end();
         }},
        {"patch divided too finely", "too large", [](geasm::GeAsm& a) {
             a.vtype(GU_VERTEX_32BITF);
             a.vaddr(kData);
             a.word(0x36, 255 | 255 << 8);
             a.word(0x06, 40 | 40 << 8);
             a.end();
         }},
        {"return without a call", "return without a call", [](geasm::GeAsm& a) { a.ret(); a.end(); }},
        {"endless recursion", "call stack overflow", [](geasm::GeAsm& a) { a.callAbs(a.addr()); a.end(); }},
    };
    // Also without drawing: the reads are checked all the same.
    for (bool draw : {true, false})
    for (auto& c : cases) {
        freshConsole();
        logCapture(true);
        logClearCaptured();
        geasm::GeAsm a(kList + 0x1000);
        c.build(a);
        a.emit();
        ge::setDraw(draw);
        EXPECT_EQ(ge::runList(a.addr()), ge::ListResult::Stopped) << c.what << (draw ? "" : " (not drawn)");
        ge::setDraw(true);
        EXPECT_TRUE(logContains(c.logged)) << c.what;
        EXPECT_EQ(ge::stats().stoppedLists, 1u) << c.what;
        logCapture(false);
        runList([] { sceGuDisable(GU_TEXTURE_2D); redMarker(); });   // the state persists: drop the bad texture
        SCOPED_TRACE(c.what);
        EXPECT_RGB(5, 5, (Rgb{255, 0, 0}), 0);
    }
}

TEST(GeList, BuffersAreUsedWhereverTheListPointsThem) {
    freshConsole();
    // an 8888 buffer in the VRAM pool, stride 256
    runList([] {
        sceGuDrawBufferList(GU_PSM_8888, mem::ptr<void>(0xCC000), 256);
        redMarker();
        sceGuDrawBufferList(GU_PSM_5551, nullptr, 512);
    });
    EXPECT_EQ(rdU32(mem::ptr<u8>(mem::kEdramBase + 0xCC000 + (3 * 256 + 4) * 4)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(raw5551(5, 5), 0u);
    // a frame buffer near the end of EDRAM: rows that would leave it are not drawn
    runList([] {
        sceGuDrawBufferList(GU_PSM_8888, mem::ptr<void>(0x1F0000), 512);
        struct SV { s16 x, y, z; };
        auto* v = static_cast<SV*>(sceGuGetMemory(12));
        v[0] = {0, 0, 0};
        v[1] = {480, 272, 0};
        sceGuColor(0xFFFFFFFF);
        sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
    });
    EXPECT_EQ(rdU32(mem::ptr<u8>(mem::kEdramEnd - 4 * 512 + 4 * 10)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ge::stats().stoppedLists, 0u);
}
