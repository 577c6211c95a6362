/*
 * Checks message tables from the raw bytes up to the lookup by id, and the parser for the text
 * form of messages. Files are either laid out byte by byte or produced by the writer, then copied
 * to the heap and given to msgBuildTable through load. Blocks are shared between tables and
 * counted, so the order of loading and unloading decides which text a lookup finds. Damaged files
 * have to be refused without leaving a table behind.
 */
#include "font_writer.h"
#include "gfx2d/message_files.h"
#include "text_rig.h"

#include <cstring>

namespace {

using textrig::TextTest;

void le32(std::vector<u8>& b, u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
}
void le16(std::vector<u8>& b, u16 v) {
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}

// A message file laid out by hand: one stored block 0x0042 with entries 1 and
// -1 (short form of 1) and their texts.
std::vector<u8> handMadeFile() {
    std::vector<u8> block;
    le32(block, 2);          // entry count
    le16(block, 0x42);       // block id
    le16(block, 0);
    // Text offsets count from the start of the block: 8 bytes of header and two entries of 12
    // bytes put the first text at 32. "Hello" with its NUL takes 6 bytes, so "Hi" starts at 38.
    le16(block, 1); le16(block, 0xFFFF); le32(block, 0); le32(block, 32);   // entry 1, short form -1
    le16(block, 0xFFFF); le16(block, 0); le32(block, 0); le32(block, 38);   // entry -1
    const char texts[] = "Hello\0Hi\0\0";
    // The literal has 10 bytes before the NUL that the compiler adds, and only those are copied,
    // which makes the block 42 bytes long.
    block.insert(block.end(), texts, texts + 10);
    std::vector<u8> f;
    le32(f, 1);              // block count
    le32(f, 8);              // offset table
    le32(f, 16);             // block 0
    le32(f, 0);              // padding
    std::vector<u8> hdr(32, 0);
    hdr[2] = 0;              // stored
    u32 n = u32(block.size());
    // Both size fields get the same value because the block is stored as it is. The 16-byte file
    // header and this 32-byte block header put the block's data at offset 48.
    std::memcpy(hdr.data() + 4, &n, 4);
    std::memcpy(hdr.data() + 8, &n, 4);
    f.insert(f.end(), hdr.begin(), hdr.end());
    f.insert(f.end(), block.begin(), block.end());
    return f;
}

int load(u32 fileId, const std::vector<u8>& bytes) {
    void* block = memAllocAny(u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    int ok = msgBuildTable(fileId, block, u32(bytes.size()), memGetCurrentHeap());
    // On success the table keeps the block; on failure it is still the caller's to free.
    if (!ok) memFree(block);
    return ok;
}

std::vector<u8> written(std::vector<msgw::Block> blocks) { return msgw::writeMessages(blocks); }

TEST_F(TextTest, MessagesFromAHandMadeFile) {
    ASSERT_EQ(load(0x30001, handMadeFile()), 1);
    EXPECT_STREQ(msgGetText(0x420001), "Hello");
    // The entry id is looked up as 16 unsigned bits, so -1 is written as 0xFFFF and shortId reads
    // back the same way.
    EXPECT_STREQ(msgGetText(0x42FFFF), "Hi");    // entry id -1
    EXPECT_EQ(msgGetText(0x420002), nullptr);    // block loaded, entry missing
    EXPECT_EQ(msgGetText(0x430001), nullptr);    // block not loaded
    const MsgEntry* e = msgFindEntry(msgFindTable(0x30001), 0x420001);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->shortId, 0xFFFF);
    EXPECT_EQ(msgFindEntry(nullptr, 0x420001), nullptr);
    EXPECT_EQ(msgGetTextIn(nullptr, 0x420001), nullptr);
    msgUnload(0x30001);
    EXPECT_EQ(msgGetText(0x420001), nullptr);
}

TEST_F(TextTest, SharedBlocksLiveWhileATableHoldsThem) {
    auto a = written({{0x10, {{1, 0, "first"}}}, {0x11, {{1, 0, "own"}}}});
    auto b = written({{0x10, {{1, 0, "second"}}}});
    ASSERT_EQ(load(0x30002, a), 1);
    ASSERT_EQ(load(0x30003, b), 1);
    EXPECT_EQ(msgBlockUseCount(0x10), 2u);
    EXPECT_STREQ(msgGetText(0x100001), "first");   // the earlier copy is kept
    // The text in use came with this table's file, yet it has to outlive the table because 0x30003
    // still holds the block. Block 0x11 has no other holder and disappears.
    msgUnload(0x30002);
    EXPECT_EQ(msgBlockUseCount(0x10), 1u);
    EXPECT_STREQ(msgGetText(0x100001), "first");
    EXPECT_EQ(msgGetText(0x110001), nullptr);
    msgUnload2(0x30003);
    EXPECT_EQ(msgBlockUseCount(0x10), 0u);
    EXPECT_EQ(msgGetText(0x100001), nullptr);
    msgUnload(0x30003);   // nothing left: no effect
}

TEST_F(TextTest, EmptyAndDamagedMessageFiles) {
    ASSERT_EQ(load(0x30004, written({})), 1);
    ASSERT_NE(msgFindTable(0x30004), nullptr);
    EXPECT_EQ(msgFindTable(0x30004)->blockCount, 0);
    msgUnload(0x30004);

    auto good = handMadeFile();
    struct { size_t at; u32 value; } damage[] = {
        {16 + 32 + 8 + 8, 4000},    // a text offset beyond the block
        {16 + 32, 1000},            // an entry count beyond the block
        {16 + 4, 5000},             // a stored size beyond the file
        {0, 9},                     // more blocks than the table holds
    };
    for (auto d : damage) {
        // Each round damages a fresh copy, so one fault is tested at a time. Offset 64, for
        // example, is the data at 48, plus 8 for the block header, plus 8 to the first entry's
        // text offset.
        auto bad = good;
        std::memcpy(bad.data() + d.at, &d.value, 4);
        EXPECT_EQ(load(0x30005, bad), 0) << d.at;
        EXPECT_EQ(msgFindTable(0x30005), nullptr);
    }
    // a text without its NUL inside the block
    auto open = good;
    // Dropping the last two NULs leaves 40 bytes of block, ending right after "Hi". The sizes are
    // rewritten to match, so only the missing terminator is left to cause the refusal.
    open.resize(open.size() - 2);
    u32 n = u32(open.size() - 48);
    std::memcpy(open.data() + 16 + 4, &n, 4);
    std::memcpy(open.data() + 16 + 8, &n, 4);
    open.back() = 'x';
    EXPECT_EQ(load(0x30005, open), 0);
}

TEST(MessageSource, ParsesBlocksEntriesAndEscapes) {
    std::vector<msgw::Block> blocks;
    std::string err;
    ASSERT_TRUE(msgw::parseSource("# demo\n[block 0x6c]\n1 = Press {i:ja} to go\n2/1 = {c:ff0000ff}Red\\nnext{tab:-16}x\n",
                                  &blocks, &err)) << err;
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].blockId, 0x6c);
    ASSERT_EQ(blocks[0].entries.size(), 2u);
    EXPECT_EQ(blocks[0].entries[0].text, "Press \x11ja to go");
    EXPECT_EQ(blocks[0].entries[1].shortId, 1);
    // The literal is split after \x11 because the following c is a hex digit and would be read as
    // part of the escape. The tab's -16 is stored as one byte, 256 - 16 = 0xF0.
    EXPECT_EQ(blocks[0].entries[1].text, "\x11" "cff0000ffRed\nnext\t\xF0x");
    // In order: an entry before the first block, an entry id that isn't a number, an unknown tag,
    // and a block id that doesn't fit in 16 bits.
    const char* bad[] = {"1 = x\n", "[block 0x6c]\nx = y\n", "[block 0x6c]\n1 = {q:zz}\n", "[block 70000]\n"};
    for (const char* b : bad) EXPECT_FALSE(msgw::parseSource(b, &blocks, &err)) << b;
}

}  // namespace
