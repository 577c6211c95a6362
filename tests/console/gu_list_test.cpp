// The display-list library: the words it writes, list sizes, memory blocks, overflow, swaps.
#include "ge_test_support.h"

#include "console/display.h"

#include <vector>

using namespace getest;

namespace {

// Reads one word for every started group of four bytes, so the size returned by sceGuFinish can be
// passed straight in: 56 bytes give 14 words.
std::vector<u32> listWords(u32 addr, int bytes) {
    std::vector<u32> w;
    for (int i = 0; i < bytes; i += 4) w.push_back(rdU32(mem::ptr<u8>(addr + u32(i))));
    return w;
}

// The bits of the float without the low 8 bits of its mantissa, which leaves room for a command
// byte on top: 1.0f is 0x3F800000 and gives 0x3F8000.
u32 f24(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b >> 8;
}

}  // namespace

TEST(GuList, StateCallsWriteOneWordEachAndFinishGivesTheSize) {
    freshConsole();
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 1024);
    sceGuEnable(GU_BLEND);
    sceGuDepthFunc(7);
    sceGuBlendFunc(0, 2, 3, 0, 0);
    sceGuAlphaFunc(6, 0x20, 0xFF);
    sceGuTexWrap(1, 0);
    sceGuTexFilter(6, 1);
    sceGuOffset(1808, 1912);
    sceGuScissor(10, 20, 100, 50);
    const int size = sceGuFinish();
    // Operands sit in the 24 bits under the command byte. The blend call takes three words, its
    // factors 2 and 3 giving 0x32. The second scissor corner is inclusive: x 10 with width 100
    // ends at 109, y 20 with height 50 at 69. The last two words come from sceGuFinish, which
    // makes 14 words or 56 bytes.
    const std::vector<u32> expect = {
        0x21000001, 0xDE000007, 0xDF000032, 0xE0000000, 0xE1000000, 0xDBFF2006, 0xC7000001, 0xC6000106,
        0x4C000000 | (1808 << 4), 0x4D000000 | (1912 << 4),
        0xD4000000 | (20 << 10) | 10, 0xD5000000 | (69 << 10) | 109,
        0x0F000000, 0x0C000000};
    EXPECT_EQ(size, int(expect.size() * 4));
    EXPECT_EQ(listWords(kList, size), expect);
}

TEST(GuList, DrawCallsAndMatricesUseTheWordCountsCallersBudgetFor) {
    // Callers size their list memory from these counts: a model matrix is 13 words,
    // a colour 4, an indexed draw 6 and a plain one 4, a memory block 2 plus the block.
    freshConsole();
    const ScePspFMatrix4 m = identity();
    // The lambdas capture nothing, so they convert to plain function pointers, and the matrix
    // reaches them as an argument. The block of 10 bytes is rounded up to 12, three words, behind
    // the two words of its jump.
    struct { const char* what; int words; void (*call)(const ScePspFMatrix4&); } cases[] = {
        {"model matrix", 13, [](const ScePspFMatrix4& mm) { sceGuSetMatrix(GU_MODEL, &mm); }},
        {"projection", 17, [](const ScePspFMatrix4& mm) { sceGuSetMatrix(GU_PROJECTION, &mm); }},
        {"bone matrix", 13, [](const ScePspFMatrix4& mm) { sceGuBoneMatrix(3, &mm); }},
        {"colour", 4, [](const ScePspFMatrix4&) { sceGuColor(0xFF00FF00); }},
        {"indexed draw", 6, [](const ScePspFMatrix4&) { sceGuDrawArray(4, 0x1000 | 0x180, 3, mem::ptr<void>(kData), mem::ptr<void>(kData + 64)); }},
        {"plain draw", 4, [](const ScePspFMatrix4&) { sceGuDrawArray(4, 0x180, 3, nullptr, mem::ptr<void>(kData)); }},
        {"memory block of 10", 2 + 3, [](const ScePspFMatrix4&) { sceGuGetMemory(10); }},
        {"texture image", 4, [](const ScePspFMatrix4&) { sceGuTexImage(0, 64, 32, 64, mem::ptr<void>(kData)); }},
        {"clut load", 3, [](const ScePspFMatrix4&) { sceGuClutLoad(2, mem::ptr<void>(kData)); }},
    };
    for (auto& c : cases) {
        sceGuStart(GU_SEND, mem::ptr<void>(kList), 4096);
        c.call(m);
        // The two extra words are the pair that sceGuFinish appends.
        EXPECT_EQ(sceGuFinish(), (c.words + 2) * 4) << c.what;
    }
    // The words themselves for the bone matrix: index x 12, then 12 values row by row.
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 4096);
    sceGuBoneMatrix(2, &m);
    const auto w = listWords(kList, 13 * 4);
    EXPECT_EQ(w[0], 0x2A000000u | 24u);
    EXPECT_EQ(w[1], 0x2B000000u | f24(1.0f));
    EXPECT_EQ(w[2], 0x2B000000u);
    // Each row gives three values, so word 5 is the second value of the second row, a 1 on the
    // diagonal. With four values to a row it would be 0.
    EXPECT_EQ(w[5], 0x2B000000u | f24(1.0f));
    sceGuFinish();
}

TEST(GuList, GetMemoryJumpsOverItsBlock) {
    freshConsole();
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 4096);
    // 30 bytes are rounded up to 32. The two jump words come first, so the block starts 8 bytes
    // into the list and execution goes on at offset 40.
    u8* block = static_cast<u8*>(sceGuGetMemory(30));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mem::addrOf(block), kList + 8);
    std::memset(block, 0xFF, 32);   // words the GE must never execute
    sceGuClearColor(0x0000FF);
    sceGuClear(GU_COLOR_BUFFER_BIT);
    const int size = sceGuFinish();
    EXPECT_EQ(rdU32(mem::ptr<u8>(kList + 4)), 0x08000000u | ((kList + 8 + 32) & 0xFFFFFF));
    // Read before the send, so that running into the 0xFF words would show as a difference.
    const u64 unknownBefore = ge::stats().unknownCommands;
    EXPECT_GT(size, 40);
    sceGuSendList(0, mem::ptr<void>(kList), nullptr);
    EXPECT_EQ(ge::stats().unknownCommands, unknownBefore);
    EXPECT_RGB(100, 100, (Rgb{255, 0, 0}), 0);
}

TEST(GuList, StartRefusesToWritePastItsRoomAndTheListStillRuns) {
    freshConsole();
    logCapture(true);
    logClearCaptured();
    // The first word behind the room given to the list; it must keep its value.
    const u32 guard = kList + 64;
    wrU32(mem::ptr<u8>(guard), 0xDEADBEEF);
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 64);
    for (int i = 0; i < 40; ++i) sceGuDepthFunc(7);
    EXPECT_EQ(sceGuGetMemory(16), nullptr);
    EXPECT_TRUE(gu::overflowed());
    // 64 bytes hold 16 words and two are kept back for the ending pair, so 14 of the 40 state
    // words fit. The other 26 and the refused block, which counts as one, make 27.
    EXPECT_EQ(gu::droppedWords(), 40u - 14u + 1u);
    const int size = sceGuFinish();
    EXPECT_EQ(size, 64);
    EXPECT_EQ(rdU32(mem::ptr<u8>(guard)), 0xDEADBEEFu);
    EXPECT_EQ(rdU32(mem::ptr<u8>(kList + 60)), 0x0C000000u);
    int fullLines = 0;
    for (auto& l : logCaptured()) fullLines += l.find("is full") != std::string::npos;
    EXPECT_EQ(fullLines, 1);
    EXPECT_EQ(sceGuSendList(0, mem::ptr<void>(kList), nullptr), 0);
    EXPECT_EQ(ge::stats().stoppedLists, 0u);
    logCapture(false);
}

TEST(GuList, SwapBuffersAlternatesTheTwoBuffers) {
    freshConsole();
    // The call returns the buffer to draw into next, as an offset into video memory. 0x44000 is
    // 512 x 272 pixels of 2 bytes, so the second buffer begins right behind the first.
    EXPECT_EQ(mem::addrOf(sceGuSwapBuffers()), 0x44000u);
    EXPECT_EQ(mem::addrOf(sceGuSwapBuffers()), 0u);
    EXPECT_EQ(mem::addrOf(sceGuSwapBuffers()), 0x44000u);
}

TEST(GuList, TheDisplayShowsTheBufferOfTheLastSwap) {
    freshConsole();
    sceGuDisplay(1);
    sceGuSwapBuffers();   // draw 0x44000, show 0
    void* top = nullptr;
    int width = 0, format = -1;
    sceDisplayGetFrameBuf(&top, &width, &format, PSP_DISPLAY_SETBUF_IMMEDIATE);
    // The display reports full addresses where the swap returns offsets, hence the base added
    // here.
    EXPECT_EQ(mem::addrOf(top), mem::kEdramBase);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(format, GU_PSM_5551);
    sceGuSwapBuffers();
    sceDisplayGetFrameBuf(&top, &width, &format, PSP_DISPLAY_SETBUF_IMMEDIATE);
    EXPECT_EQ(mem::addrOf(top), mem::kEdramBase + 0x44000);
    sceGuDisplay(0);
    sceDisplayGetFrameBuf(&top, &width, &format, PSP_DISPLAY_SETBUF_IMMEDIATE);
    EXPECT_EQ(top, nullptr);
}

TEST(GuList, DrawBufferListRedirectsDrawing) {
    freshConsole();
    runList([] {
        sceGuDrawBufferList(GU_PSM_5551, mem::ptr<void>(0x44000), 512);
        sceGuClearColor(0x00FF00);
        sceGuClear(GU_COLOR_BUFFER_BIT);
    });
    EXPECT_EQ(raw5551(5, 5), 0u);
    EXPECT_EQ(raw5551(5, 5, kFrame + 0x44000), 0x03E0u);
}

TEST(GuList, ClearWritesColourStencilAndDepthAsAsked) {
    freshConsole();
    runList([] {
        sceGuClearColor(0x123456);
        sceGuClearStencil(0xFF);
        sceGuClearDepth(0x4321);
        sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
    });
    EXPECT_EQ(raw5551(479, 271) & 0x8000, 0x8000);
    EXPECT_EQ(depthAt(0, 0), 0x4321);
    // Red is the low byte of the clear colour. The tolerance of 8 covers the three low bits that a
    // 5-bit channel loses.
    EXPECT_RGB(479, 271, (Rgb{0x56, 0x34, 0x12}), 8);
    // Clearing the depth alone must leave the colour and the stencil bit of the first clear in
    // place.
    runList([] { sceGuClearDepth(7); sceGuClear(GU_DEPTH_BUFFER_BIT); });
    EXPECT_EQ(depthAt(200, 100), 7);
    EXPECT_RGB(200, 100, (Rgb{0x56, 0x34, 0x12}), 8);
    EXPECT_EQ(raw5551(479, 271) & 0x8000, 0x8000);
}

TEST(GuList, FinishCallbackRunsOnTheSender) {
    freshConsole();
    // Static, so that the lambda can set it without a capture and still convert to a plain
    // function pointer.
    static int seen = -1;
    sceGuSetCallback(GU_CALLBACK_FINISH, [](int id) { seen = id; });
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 256);
    sceGuFinishId(5);
    // Finishing the list must not run the handler. Sending it does, before the send returns.
    EXPECT_EQ(seen, -1);
    sceGuSendList(0, mem::ptr<void>(kList), nullptr);
    EXPECT_EQ(seen, 5);
}
